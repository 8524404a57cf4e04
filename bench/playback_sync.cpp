// Sixteen channels of one 150 s recording of 704x480 H.264 at 30 fps whose every picture carries
// its own number in the frame-number band, playing together: at 1x from the start, then the speed
// slider at 8x, then back at 1x and played backward. After each change and a 2 s settle, 100
// samples 100 ms apart, each reading the band of every cell one after the other with the event
// loop held (no cell repaints in between; the decode threads may still swap a picture, so the
// reading's span is reported). A sample's spread is the largest minus the smallest number shown;
// goals on the largest over the 100: at most 1 picture at 1x, 2 at 8x and backward. Cells whose
// band cannot be read are counted, not guessed. How far the smallest number moved between the
// first and the last sample shows that the cells played, and which way.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "bench_support.h"
#include "playback_cases.h"
#include "playback_rig.h"
#include "ssf/format/recording_time.h"

namespace tarnwell::bench {
namespace {

constexpr int kSamples = 100;
constexpr auto kSamplePeriod = std::chrono::milliseconds(100);
constexpr auto kSettle = std::chrono::seconds(2);

struct Mode {
    const char* name;
    const char* counter;
    int goal_pictures;
    int direction;  // +1 forward, -1 backward
    std::function<void(SixteenCells&)> action;
};

}  // namespace

void SyncSpread(benchmark::State& state) {
    const auto path =
        std::filesystem::temp_directory_path() / "tarnwell-bench-numbered-704-150s.ssf";
    WriteNumberedRecording(path, 150);
    const std::int64_t base = ssf::RecordingSeconds({2026, 12, 16, 10, 0, 0});
    const Mode modes[] = {
        {"1x", "spread_max_1x", 1, +1, [](SixteenCells&) {}},
        {"8x", "spread_max_8x", 2, +1, [](SixteenCells& c) { c.SetSpeedPosition(6); }},
        {"backward 1x", "spread_max_backward", 2, -1,
         [](SixteenCells& c) {
             c.SetSpeedPosition(3);
             c.PlayBackward();
         }},
    };
    for (auto _ : state) {
        SixteenCells cells(base);
        if (!cells.OpenAndPlay(path)) {
            state.SkipWithError("not every cell showed a picture");
            return;
        }
        for (const Mode& mode : modes) {
            mode.action(cells);
            RunEventLoop(kSettle);
            std::vector<double> spreads;
            double worstSpan_ms = 0;
            int unreadable = 0;
            int firstLow = -1, lastLow = -1;
            for (int s = 0; s < kSamples; ++s) {
                Clock::duration span{};
                const std::array<int, kCells> shown = cells.ShownPictures(span);
                worstSpan_ms = std::max(worstSpan_ms, Ms(span));
                int low = -1, high = -1;
                for (const int n : shown) {
                    if (n < 0) {
                        ++unreadable;
                        continue;
                    }
                    low = low < 0 ? n : std::min(low, n);
                    high = std::max(high, n);
                }
                if (low >= 0) {
                    spreads.push_back(high - low);
                    if (firstLow < 0) firstLow = low;
                    lastLow = low;
                }
                RunEventLoop(kSamplePeriod);
            }
            const double largest = spreads.empty() ? 0 : Quantile(spreads, 1.0);
            const auto over = std::count_if(spreads.begin(), spreads.end(),
                                            [&](double d) { return d > mode.goal_pictures; });
            const int moved = lastLow - firstLow;
            const bool played = !spreads.empty() && moved * mode.direction > 0;
            const bool pass = played && largest <= mode.goal_pictures;
            std::printf(
                "sync spread at %s: largest %.0f pictures (<= %d) %s; median %.0f, 95%% %.0f, %ld "
                "samples over the goal; %zu samples read, %d unreadable cells; lowest picture "
                "moved %+d (%d -> %d); a reading took at most %.2f ms%s\n",
                mode.name, largest, mode.goal_pictures, Verdict(pass), Median(spreads),
                Quantile(spreads, 0.95), static_cast<long>(over), spreads.size(), unreadable, moved,
                firstLow, lastLow, worstSpan_ms,
                played ? "" : " (the cells did not play this way)");
            std::fflush(stdout);
            state.counters[mode.counter] = largest;
        }
        state.SetIterationTime(3.0 * (kSamples * 0.1 + 2));
    }
}

}  // namespace tarnwell::bench
