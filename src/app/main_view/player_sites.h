#pragma once
// PlayerSites: the main view's sites over the real playback engine, a ChannelGroup (16 cells and
// the single channel with the global time) and 17 video windows, one display per site. A view
// fans a play command out to every open site of its mode; the group already applies a command to
// all of them with the global-time rule, so the first open site of the mode carries it and the
// rest of the fan-out is absorbed.
//
// Threads: GUI thread (the heartbeat and the decode threads belong to the group and windows).
// Ownership: owns the windows and the group; the group goes first, so every site has closed and
// stopped its window's decode thread before a window is destroyed. The windows must be given
// back by the view (MainView does so when destroyed) before PlayerSites goes.
//
// The multi-channel seek goes by each cell's ChannelMinuteMap: a cell whose file does not hold
// the sought minute opens the file that does (or the one of the next minute with data in the
// play direction, or the previous one in backward play); a cell whose channel recorded nothing
// more that way in the hour closes with "[No Recorded Data]" as its status, and a later seek into
// its data opens it again. A seek past every channel's recordings that way moves nothing.

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "app/main_view/channel_minute_map.h"
#include "app/main_view/view_sites.h"
#include "playback/channel_group.h"
#include "render/video_window.h"

namespace tarnwell::app {

struct ViewerResources;

class PlayerSites : public ViewSites {
  public:
    static constexpr int kWindows = playback::ChannelGroup::kChannels + 1;

    // `resources` may be null (windows without logo and caption font); it must outlive this.
    explicit PlayerSites(const ViewerResources* resources);
    ~PlayerSites() override;

    playback::ChannelGroup& Group() { return *m_group; }
    playback::ChannelSite& Site(int index);
    render::VideoWindow& VideoWindowAt(int index) { return *m_windows[Slot(index)]; }
    // The heartbeat starts once; later calls do nothing.
    void StartHeartbeat();
    bool HeartbeatStarted() const { return m_started; }
    // The time bar's minutes of a cell (the recording index's 1440 bytes of its channel); an
    // empty span clears them (a cell playing a file from elsewhere has none).
    void SetMinuteMap(int cell, std::span<const std::uint8_t> minutes);
    // The files of the opened hour of a cell, minute by minute; an empty map: the cell plays a
    // file of its own (a drop), which a seek moves inside that file only. CloseAll(true) clears
    // them all.
    void SetChannelFiles(int cell, ChannelMinuteMap files);
    const ChannelMinuteMap& ChannelFiles(int cell) const;
    // Called before a seek opens another file in a cell (the cell, the file's path).
    void SetBeforeOpen(std::function<void(int, const QString&)> call) {
        m_beforeOpen = std::move(call);
    }
    // The settings' buffer marks, for every site (see ChannelSite::SetBufferMarks).
    void SetBufferMarks(int low_ms, int high_ms);
    // "ShowLastFrame": the windows of channels the view closes keep their last pictures.
    void SetShowLastFrame(bool keep) { m_showLastFrame = keep; }

    // ViewSites.
    QWidget* Window(int index) override;
    bool IsOpen(int index) const override;
    bool IsPlaying(int index) const override;
    bool IsPaused(int index) const override;
    bool HasAudio(int index) const override;
    QSize PictureSize(int index) const override;
    QDateTime StreamStart(int index) const override;
    std::span<const std::uint8_t> MinuteMap(int index) const override;
    void PlayCommand(int index, int command) override;
    void SetSpeed(int index, int speedCode) override;
    void SetVolume(int index, int volume) override;
    void SetHighlight(int index, bool on) override;
    void SetZoom(int index, bool on) override;
    bool IsZoomed(int index) const override;
    void SeekTo(bool multiChannel, int position) override;
    void CloseAll(bool multiChannel) override;
    void SetPosShown(int index, bool shown, bool clear) override;

  private:
    static std::size_t Slot(int index) { return static_cast<std::size_t>(index); }
    const playback::ChannelSite& SiteAt(int index) const;
    int FirstOpen(bool multi) const;
    void SeekCells(int minute);
    // Cell `cell` seeks to `target_s` by its minute map; the second it reached, or 0 when it
    // has no data that way (it is closed then).
    std::int64_t SeekCell(int cell, int minute, std::int64_t target_s, bool forward);

    // Declared first, destroyed last: the group stops the decode threads of the windows.
    std::array<std::unique_ptr<render::VideoWindow>, kWindows> m_windows;
    std::unique_ptr<playback::ChannelGroup> m_group;
    bool m_started = false;
    bool m_showLastFrame = false;
    std::array<std::vector<std::uint8_t>, playback::ChannelGroup::kChannels> m_minuteMaps;
    std::array<ChannelMinuteMap, playback::ChannelGroup::kChannels> m_files;
    std::function<void(int, const QString&)> m_beforeOpen;
};

}  // namespace tarnwell::app
