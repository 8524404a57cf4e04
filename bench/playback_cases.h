#pragma once
// The cases of playback_bench besides the playing and floor cases of playback_bench.cpp: paused
// channels (playback_paused.cpp) and the picture spread between cells (playback_sync.cpp).
//
// Threads: GUI thread (benchmark bodies).

#include <benchmark/benchmark.h>

namespace tarnwell::bench {

// Sixteen channels paused: straight after play, after a seek, a step and a speed change made
// while paused. Process CPU as a share of one core and resident memory growth over a window.
void PausedSixteenChannels(benchmark::State& state);

// Sixteen channels playing at 1x, 8x and backward: the largest difference between the pictures
// the cells show at one moment, sampled 100 times each.
void SyncSpread(benchmark::State& state);

// "PASS" or "FAIL".
inline const char* Verdict(bool pass) {
    return pass ? "PASS" : "FAIL";
}

}  // namespace tarnwell::bench
