#pragma once
// The seam between a playback site and the video window that shows its channel. The site (Qt Core
// only) owns the frames, the clock and the channel state; the window (a widget) owns the decode
// thread, the pacing and the drawing. Each side sees the other only through these interfaces.
//
// Threads: ChannelDisplay's decode control (StartDecode, StopDecode, the hold/release/step calls,
// SetPlayCommand, RequestDecoderReset) is called on the GUI thread. Its text setters may be called
// from any thread (the site's decode-thread fetch and POS thread set texts): they take the
// window's text lock and request a repaint through a queued, coalesced call. VideoFrameFeed is
// called on the window's decode thread only. ChannelTiming is written by the site and the
// heartbeat and read by the decode thread without a lock.
// Ownership: the site owns its window, its ChannelTiming and its feed; the window keeps the
// pointers it is given until StopDecode returns (feed) or until it is destroyed (timing).
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "playback/clock_signal.h"

namespace tarnwell::playback {

// Play commands as the window paces and decodes by them.
enum PlayCommandCode : int {
    kPlayForward = 13,
    kPlayFastForward = 15,
    kPlayBackward = 16,
    kStepForward = 17,
    kStepBackward = 18,
};

// Channel values the window's pacing reads without a lock.
struct ChannelTiming {
    // Position in the current file the channel has reached; the heartbeat and the GUI thread both
    // move it (fetch_add / compare-and-swap). Negative while the time line is before the file's
    // data (a channel whose next file starts later waits for it).
    std::atomic<std::int64_t> clock_ms{0};
    std::atomic<int> command{kPlayForward};
    // "End of File" / "First of File" are shown: pacing must not clear them.
    std::atomic<bool> endOfFile{false};
    std::atomic<bool> firstOfFile{false};
    // Every move of clock_ms is announced here (the site and the heartbeat do), so that the
    // window's pacing sleeps until its picture is due instead of polling the clock; the window
    // pokes it too. Mutable: the window holds the timing as const.
    mutable ClockSignal clockMoved;
};

// Flags of one fetched piece (FetchVideoFrame's `flags`).
constexpr int kPieceFrameEnd = 1;    // the piece completes its frame
constexpr int kPieceKeyFrame = 2;    // the frame is a key frame
constexpr int kPieceFrameStart = 4;  // the piece begins its frame: pieces before it that did not
                                     // complete a frame were cut off by a flush

// Where a window's decode thread takes its frames from (the site).
class VideoFrameFeed {
  public:
    virtual ~VideoFrameFeed() = default;
    // Blocks until a piece of the next frame is there, copies up to `size` bytes of it into
    // `buffer` and returns the length (> 0), with `flags` and the frame's position `time_ms`.
    // A frame larger than `size` comes in several pieces, the last with kPieceFrameEnd. Returns 0
    // once the window stops (StopDecode wakes it through WakeFetch).
    virtual int FetchVideoFrame(std::uint8_t* buffer, int size, int& flags,
                                std::uint32_t& time_ms) = 0;
    // Makes a blocked FetchVideoFrame re-check the stop mark. Any thread.
    virtual void WakeFetch() = 0;
    // The picture of the frame at `time_ms` went to the screen (decode thread). A feed that does
    // not follow what is shown ignores it.
    virtual void PictureShown(std::uint32_t time_ms) { (void)time_ms; }
    // The decoder failed after StartDecode had already returned (it timed out waiting): the site
    // must show "Stream is corrupted, or password is incorrect." and close. Called on the decode
    // thread; the site posts to itself and acts on the GUI thread.
    virtual void DecodeFailedLate() = 0;
};

// The stream as the site describes it when decoding starts.
struct DecodeStart {
    std::array<std::uint8_t, 16> streamId{};  // the stream identifier (GUID bytes as stored)
    std::uint16_t width = 0;                  // from the stream header
    std::uint16_t height = 0;
    int streamFlag = 0;                    // bit 0x20 of the stream header's flags
    std::vector<std::uint8_t> firstFrame;  // the first complete frame
    std::uint32_t firstTime_ms = 0;
    VideoFrameFeed* feed = nullptr;
    // False: StartDecode returns once the thread runs, without waiting for the decoder to open,
    // and a failure arrives through VideoFrameFeed::DecodeFailedLate. Sixteen channels opening
    // together then start their decoders side by side instead of one after another.
    bool waitForDecoder = true;
};

// The video window as the site drives it.
class ChannelDisplay {
  public:
    virtual ~ChannelDisplay() = default;

    // Decode control (GUI thread).
    virtual void SetTiming(const ChannelTiming* timing) = 0;
    // Starts the decode thread; false when it reports that it cannot decode the stream (or does
    // not answer within 4 s, or the start asks not to wait: a later failure then arrives through
    // DecodeFailedLate).
    virtual bool StartDecode(const DecodeStart& start) = 0;
    // Ends the decode thread; keeps the last picture when asked (and when there is one).
    virtual void StopDecode(bool keepPicture) = 0;
    virtual bool IsDecoding() const = 0;
    virtual void HoldPicture() = 0;
    virtual void ReleasePicture() = 0;
    virtual void StepPicture() = 0;
    virtual bool IsHolding() const = 0;
    virtual void SetPlayCommand(int command) = 0;
    // Drop the decoder's pictures and references at the next frame boundary (a flush, a jump).
    virtual void RequestDecoderReset() = 0;
    // The next due picture is drawn at once, without pacing (a seek's first picture).
    virtual void DrawNextAtOnce() = 0;
    // Pictures whose time lies before `time_ms` are decoded but not shown (nor paced, nor let
    // through a hold), until the next RequestDecoderReset: a step that decodes from a key frame up
    // to the picture it shows. Call it after the reset it belongs to. A display that does not
    // decode may ignore it.
    virtual void ShowFrom(std::uint32_t time_ms) { static_cast<void>(time_ms); }
    // The time of the picture on screen, -1 when there is none (or the display cannot tell).
    virtual std::int64_t ShownPicture_ms() const { return -1; }

    // Texts (any thread; see above).
    virtual void SetTitle(const QString& title) = 0;
    virtual void SetStatusText(const QString& text) = 0;
    virtual void SetNoticeText(const QString& text, bool repaint) = 0;
    virtual QString NoticeText() const = 0;
    virtual void SetTimeText(const QString& text, std::uint32_t pictureTime_ms) = 0;
    virtual void SetCameraName(const QString& name) = 0;
    virtual void ClearChannelLabel() = 0;
    virtual void SetResolutionText(const QString& text) = 0;
    // Point-of-sale lines: at most 11, scrolling up when full; clearFirst empties them first.
    virtual void AddPosLine(const QString& text, bool clearFirst) = 0;
    virtual void ClearPosLines() = 0;
    // The view switched this channel's POS display off: lines are not shown, only marked.
    virtual void SetPosDisplayOff(bool off) = 0;
    virtual void Repaint() = 0;
};

}  // namespace tarnwell::playback
