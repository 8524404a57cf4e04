/*
 * Gives benchmarks their clock, memory and quantile readings, and drives 16 video windows in a 4x4
 * grid as the displays of one channel group. The constructor shows the frame, sets the group's
 * clock and starts the group; OpenAndPlay then opens the same recording on each site and waits for
 * pictures. The control methods act on the group and its sites, and ShownPictures reads the result
 * back from the windows. Waiting is done by running the event loop.
 */
#include "playback_rig.h"

#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "playback/speed.h"
#include "support/frame_band.h"

namespace tarnwell::bench {

double CpuSeconds(clockid_t id) {
    timespec t{};
    clock_gettime(id, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double ProcessCpu() {
    return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

std::int64_t ResidentBytes() {
    // statm: total and resident pages.
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    // Zero stands for "no reading", here and when fewer than two numbers parse. The counts are in
    // pages: 1000 resident pages of 4096 bytes give 4,096,000.
    if (f == nullptr) return 0;
    long long total = 0, resident = 0;
    const int read = std::fscanf(f, "%lld %lld", &total, &resident);
    std::fclose(f);
    return read == 2 ? resident * sysconf(_SC_PAGESIZE) : 0;
}

int SecondsFromEnvironment(const char* name, int fallback) {
    const char* env = std::getenv(name);
    // The floor of 5 applies to the variable, not to the fallback. Text that is no number reads as
    // 0 and so becomes 5.
    return env != nullptr ? std::max(5, std::atoi(env)) : fallback;
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    return Quantile(std::move(v), 0.5);
}

double Quantile(std::vector<double> v, double share) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Nearest rank, without interpolation: for 4 values and a share of 0.5, ceil(2.0) is 2, so
    // index 1, the lower of the middle two. A share of 0 gives the smallest value, 1 the largest.
    const auto i = static_cast<std::size_t>(std::ceil(share * static_cast<double>(v.size())));
    return v[std::min(v.size() - 1, i == 0 ? 0 : i - 1)];
}

void RunEventLoop(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

SixteenCells::SixteenCells(std::int64_t startSecond) {
    m_frame.resize(1280, 800);
    auto* grid = new QGridLayout(&m_frame);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kCells; ++i) {
        auto* w = new render::VideoWindow(i, nullptr, &m_frame);
        grid->addWidget(w, i / 4, i % 4);
        m_windows.push_back(w);
        m_group.Site(i).SetDisplay(w);
    }
    m_frame.show();
    // Lets the events that showing the frame causes run before the group starts.
    RunEventLoop(std::chrono::milliseconds(200));
    m_group.SetMultiChannelMode(true);
    m_group.Clock().SetSecond(startSecond);
    m_group.Start();
}

SixteenCells::~SixteenCells() {
    m_group.Shutdown();
}

bool SixteenCells::OpenAndPlay(const std::filesystem::path& path) {
    for (int i = 0; i < kCells; ++i) {
        playback::ChannelOpenRecord r;
        r.filePath = QString::fromStdString(path.string());
        m_group.Site(i).OpenChannel(r);
    }
    Play();
    return RunUntil(
        [&] {
            return std::all_of(m_windows.begin(), m_windows.end(),
                               [](const render::VideoWindow* w) { return w->HasPicture(); });
        },
        std::chrono::seconds(20));
}

// MainView::Play: at 4x and 8x every channel takes the speed first; then the group's Play.
void SixteenCells::Play() {
    if (m_speedPosition >= 5) SetSpeedPosition(m_speedPosition);
    m_group.Play();
}

void SixteenCells::Pause() {
    m_group.Pause();
}

void SixteenCells::PlayBackward() {
    m_group.PlayBackward();
}

void SixteenCells::StepForward() {
    m_group.StepForward();
}

// MainView::SpeedReleased → PlayerSites::SetSpeed for every open cell: the site takes the speed
// code and the heartbeat the position.
void SixteenCells::SetSpeedPosition(int position) {
    // Kept even if no cell is open, because Play reads it to decide whether to send the speed
    // again.
    m_speedPosition = position;
    for (int i = 0; i < kCells; ++i) {
        if (!m_group.Site(i).Alive()) continue;
        m_group.Site(i).SetSpeed(playback::SpeedCodeOfPosition(position));
        m_group.Beat().SetSpeedPosition(position);
    }
}

// PlayerSites::SeekTo in multi-channel mode: a minute of the earliest open channel's hour.
void SixteenCells::SeekToMinute(int minute) {
    std::int64_t hourStart = 0;
    for (int i = 0; i < kCells; ++i) {
        const playback::ChannelSite& site = m_group.Site(i);
        if (!site.Alive() || site.StartSecond() <= 0) continue;
        // Cuts the start down to its full hour: 36300 (10:05:00) less 300 is 36000, so minute 7
        // seeks to 36420. An hourStart of 0 means no open site with a start time was found, and
        // then nothing seeks.
        const std::int64_t h = site.StartSecond() - site.StartSecond() % 3600;
        if (hourStart == 0 || h < hourStart) hourStart = h;
    }
    if (hourStart != 0) m_group.SeekToTime(hourStart + static_cast<std::int64_t>(minute) * 60);
}

std::array<int, kCells> SixteenCells::ShownPictures(Clock::duration& span) const {
    std::array<int, kCells> shown{};
    const auto t0 = Clock::now();
    for (int i = 0; i < kCells; ++i) {
        shown[static_cast<std::size_t>(i)] =
            test::ReadBand(m_windows[static_cast<std::size_t>(i)]->GrabPicture());
    }
    span = Clock::now() - t0;
    return shown;
}

}  // namespace tarnwell::bench
