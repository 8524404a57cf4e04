#pragma once
// What the playback benchmark's cases share: CPU and memory readings, waiting on the GUI event
// loop, and SixteenCells, a window of 16 real VideoWindows (1280x800, software drawing) that are
// the displays of a ChannelGroup's 16 sites, driven through the calls the main view makes for its
// controls (MainView → PlayerSites → ChannelGroup), with the frame-number band of each cell read
// back from the picture it shows.
//
// Threads: GUI thread only (benchmark bodies); the group's heartbeat and the windows' decode
// threads run on their own. Ownership: SixteenCells owns its frame, windows and group; shutting
// the group down in its destructor closes every site before the windows go.

#include <QImage>
#include <QWidget>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "playback/channel_group.h"
#include "render/video_window.h"

namespace tarnwell::bench {

using Clock = std::chrono::steady_clock;
constexpr int kCells = playback::ChannelGroup::kChannels;

double CpuSeconds(clockid_t id);
double ProcessCpu();
// Resident set size of the process, in bytes.
std::int64_t ResidentBytes();
// Seconds from an environment variable (at least 5), else `fallback`.
int SecondsFromEnvironment(const char* name, int fallback);
double Ms(Clock::duration d);
double Median(std::vector<double> v);
// The largest value at or below which `share` (0..1) of `v` lies.
double Quantile(std::vector<double> v, double share);

// Runs the GUI event loop for `duration`, as the application idles: nothing polls.
void RunEventLoop(std::chrono::milliseconds duration);
// Runs the event loop until `condition` holds, checking every 5 ms; false after `limit`.
template <typename Condition>
bool RunUntil(Condition condition, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > end) return false;
        RunEventLoop(std::chrono::milliseconds(5));
    }
    return true;
}

class SixteenCells {
  public:
    // Shows the window and starts the heartbeat with the global time at `startSecond`.
    explicit SixteenCells(std::int64_t startSecond);
    ~SixteenCells();
    SixteenCells(const SixteenCells&) = delete;
    SixteenCells& operator=(const SixteenCells&) = delete;

    playback::ChannelGroup& Group() { return m_group; }
    render::VideoWindow& Window(int cell) { return *m_windows[static_cast<std::size_t>(cell)]; }

    // Opens `path` on every cell and plays; true when every cell shows a picture within 20 s.
    bool OpenAndPlay(const std::filesystem::path& path);

    // The main view's controls, through the calls it makes for each.
    void Play();
    void Pause();
    void PlayBackward();
    void StepForward();
    void SetSpeedPosition(int position);  // 0 "1/8x" .. 3 "1x" .. 6 "8x"
    // The search slider let go at `minute` of the hour the cells play.
    void SeekToMinute(int minute);

    // The number each cell's band spells, read one cell after the other without letting the
    // event loop run; `span` is how long the reading took.
    std::array<int, kCells> ShownPictures(Clock::duration& span) const;

  private:
    QWidget m_frame;
    std::vector<render::VideoWindow*> m_windows;  // children of m_frame
    playback::ChannelGroup m_group;
    int m_speedPosition = 3;
};

}  // namespace tarnwell::bench
