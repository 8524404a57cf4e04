#pragma once
// Play speeds. Speed codes 0..6 are "8x" .. "1/8x" (the sites' codes); the view's speed slider
// position is 6 - code. Every rate is exact, in eighths of normal speed, for the global time and
// the channel clocks alike, so the two only drift apart when something really falls behind.
//
// Constants only; any thread.

#include <array>
#include <cstdint>

namespace tarnwell::playback {

constexpr int kSpeedCodeCount = 7;
constexpr int kNormalSpeedCode = 3;           // "1x"
constexpr int kNormalSpeedPosition = 3;       // the slider's middle
constexpr int kFastestKeyFramesOnlyCode = 1;  // "4x" and "8x" play key frames only

// Rate of each speed code in eighths of normal speed: 8x .. 1/8x.
constexpr std::array<std::uint32_t, kSpeedCodeCount> kRateEighths = {64, 32, 16, 8, 4, 2, 1};

constexpr std::uint32_t RateEighths(int speedCode) {
    return speedCode >= 0 && speedCode < kSpeedCodeCount
               ? kRateEighths[static_cast<std::size_t>(speedCode)]
               : 8;
}

constexpr int SpeedCodeOfPosition(int position) {
    return kSpeedCodeCount - 1 - position;
}

// The heartbeat's period.
constexpr int kHeartbeatPeriod_ms = 25;

}  // namespace tarnwell::playback
