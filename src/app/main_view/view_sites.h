#pragma once
// What the main view needs of its 17 playback sites (16 cells and the single channel) and their
// video windows. The playback sites implement it; tests give the view fake sites that record
// every command.
//
// GUI thread only. The view does not own the object behind this interface; it must outlive the
// view. Window(i) belongs to the sites; the view reparents it into itself, moves, shows and hides
// it, and gives it back (parentless) when the view is destroyed.

#include <QDateTime>
#include <QSize>
#include <cstdint>
#include <span>

class QWidget;

namespace tarnwell::app {

class ViewSites {
  public:
    virtual ~ViewSites() = default;

    // 0..15: the cells; 16: the single channel.
    virtual QWidget* Window(int index) = 0;
    virtual bool IsOpen(int index) const = 0;
    virtual bool IsPlaying(int index) const = 0;  // open and not at a stop
    virtual bool IsPaused(int index) const = 0;
    virtual bool HasAudio(int index) const = 0;
    virtual QSize PictureSize(int index) const = 0;  // the stream's picture size
    // The recording's start, for the time bar's scale; invalid when the channel is closed.
    virtual QDateTime StreamStart(int index) const = 0;
    // The channel's minute map (1440 bytes) of the recording index; empty without an index.
    virtual std::span<const std::uint8_t> MinuteMap(int index) const = 0;

    // Commands. Play codes: 10 pause toggle, 13 forward, 16 backward, 17 step forward, 18 step
    // backward. Speed codes 0..6 = "8x" .. "1/8x".
    virtual void PlayCommand(int index, int command) = 0;
    virtual void SetSpeed(int index, int speedCode) = 0;
    virtual void SetVolume(int index, int volume) = 0;  // -1: silent
    virtual void SetHighlight(int index, bool on) = 0;
    // The window's digital zoom (the "Zoom" button).
    virtual void SetZoom(int index, bool on) = 0;
    virtual bool IsZoomed(int index) const = 0;
    // Seek every open channel of the mode to `position` (multi: a minute of the hour; single: ms
    // in the file).
    virtual void SeekTo(bool multiChannel, int position) = 0;
    virtual void CloseAll(bool multiChannel) = 0;
    // Whether the channel draws its POS text lines; `clear` empties them first (a hidden channel
    // keeps none).
    virtual void SetPosShown(int index, bool shown, bool clear) = 0;
};

}  // namespace tarnwell::app
