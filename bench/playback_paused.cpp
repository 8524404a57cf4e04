// Sixteen channels of 704x480 H.264 camera content at 30 fps, each case in a fresh window: played
// for 3 s and paused, then, while paused, nothing more, a search-slider seek to minute 2, a step
// forward, a speed change to 8x, or the three in a row (2 s apart). After a 2 s settle (so that the
// action's own decoding is not counted) the GUI event loop idles for the measuring window while the
// process CPU and the resident memory are read at its ends. Goals: CPU at most 2 % of one core; no
// memory growth (at most 1 MiB over the window, allocator noise), reported in bytes per second. The
// recording is an hour long, so a source that reads on while paused does not run out of file within
// the window. A window ends early once the process holds 4 GiB (the machine is shared).
//
// TARNWELL_BENCH_PAUSED_SECONDS sets the window (default TARNWELL_BENCH_PLAYBACK_SECONDS, else
// 60).

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>

#include "bench_support.h"
#include "playback_cases.h"
#include "playback_rig.h"
#include "ssf/format/recording_time.h"

namespace tarnwell::bench {
namespace {

constexpr double kCpuGoal = 0.02;
constexpr std::int64_t kMemoryNoise_bytes = 1 << 20;
constexpr auto kSettle = std::chrono::seconds(2);
constexpr std::int64_t kMemoryCeiling_bytes = 4ll << 30;

struct Phase {
    const char* name;
    std::function<void(SixteenCells&)> action;
};

// Where the cells stand: the earliest and latest times (ms into the file) of the pictures shown.
void CellTimes(SixteenCells& cells, std::uint32_t& first_ms, std::uint32_t& last_ms) {
    first_ms = UINT32_MAX;
    last_ms = 0;
    for (int i = 0; i < kCells; ++i) {
        first_ms = std::min(first_ms, cells.Window(i).PictureTime_ms());
        last_ms = std::max(last_ms, cells.Window(i).PictureTime_ms());
    }
}

}  // namespace

void PausedSixteenChannels(benchmark::State& state) {
    const int window_s =
        SecondsFromEnvironment("TARNWELL_BENCH_PAUSED_SECONDS",
                               SecondsFromEnvironment("TARNWELL_BENCH_PLAYBACK_SECONDS", 60));
    const auto path =
        std::filesystem::temp_directory_path() / "tarnwell-bench-paused-704-camera-3600s.ssf";
    WriteRepeatedRecording(path, 3600, false, ssfgen::PictureContent::kCamera);
    const std::int64_t base = ssf::RecordingSeconds({2026, 12, 16, 10, 0, 0});

    const Phase phases[] = {
        {"paused", [](SixteenCells&) {}},
        {"after a seek while paused", [](SixteenCells& c) { c.SeekToMinute(2); }},
        {"after a step while paused", [](SixteenCells& c) { c.StepForward(); }},
        {"after a speed change (8x) while paused", [](SixteenCells& c) { c.SetSpeedPosition(6); }},
        {"after a seek, a step and a speed change (8x) in a row while paused",
         [](SixteenCells& c) {
             c.SeekToMinute(2);
             RunEventLoop(kSettle);
             c.StepForward();
             RunEventLoop(kSettle);
             c.SetSpeedPosition(6);
         }},
    };
    for (auto _ : state) {
        double worstCpu = 0;
        double worstGrowth = 0;
        for (const Phase& phase : phases) {
            SixteenCells cells(base);
            if (!cells.OpenAndPlay(path)) {
                state.SkipWithError("not every cell showed a picture");
                return;
            }
            RunEventLoop(std::chrono::seconds(3));
            cells.Pause();
            RunEventLoop(std::chrono::milliseconds(500));
            std::uint32_t before0_ms = 0, before1_ms = 0;
            CellTimes(cells, before0_ms, before1_ms);
            phase.action(cells);
            RunEventLoop(kSettle);
            const std::int64_t rss0 = ResidentBytes();
            const double cpu0 = ProcessCpu();
            const auto t0 = Clock::now();
            // In one-second slices: a window that would take the machine's memory ends early.
            bool cut = false;
            for (int k = 0; k < window_s && !cut; ++k) {
                RunEventLoop(std::chrono::seconds(1));
                cut = ResidentBytes() > kMemoryCeiling_bytes;
            }
            const double real = std::chrono::duration<double>(Clock::now() - t0).count();
            const double share = (ProcessCpu() - cpu0) / real;
            const std::int64_t rss1 = ResidentBytes();
            const std::int64_t growth = rss1 - rss0;
            std::uint32_t first_ms = 0, last_ms = 0;
            CellTimes(cells, first_ms, last_ms);
            worstCpu = std::max(worstCpu, share);
            worstGrowth = std::max(worstGrowth, static_cast<double>(growth) / real);
            std::printf(
                "paused, %s: cpu %.2f%% of a core (<= 2%%) %s, memory %+.0f B/s (%+lld B over "
                "%.0f s, none) %s; resident %.0f MB; cells show %u..%u ms (before the action "
                "%u..%u)%s\n",
                phase.name, 100 * share, Verdict(share <= kCpuGoal),
                static_cast<double>(growth) / real, static_cast<long long>(growth), real,
                Verdict(growth <= kMemoryNoise_bytes), static_cast<double>(rss1) / 1e6, first_ms,
                last_ms, before0_ms, before1_ms, cut ? "; window cut short at 4 GiB resident" : "");
            std::fflush(stdout);
        }
        state.SetIterationTime(static_cast<double>(window_s) * std::size(phases));
        state.counters["worst_cpu_core_share"] = worstCpu;
        state.counters["worst_memory_growth_B_per_s"] = worstGrowth;
    }
}

}  // namespace tarnwell::bench
