// The clock signal that wakes a window's pacing: a sleeper wakes for a clock value that reaches
// its picture (either direction) or a poke, never for values short of it.

#include "playback/clock_signal.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace tarnwell::test {
namespace {

using namespace std::chrono_literals;
using playback::ClockSignal;

TEST(ClockSignal, WakesOnlyForAValueThatReachesThePictureOrAPoke) {
    struct Case {
        const char* name;
        std::uint32_t start_ms;
        std::int64_t atOrAbove;
        std::int64_t atOrBelow;
        std::vector<std::uint32_t> shortOf;  // announced first: must not wake
        bool poke;                           // then a poke, else the value below
        std::uint32_t reaching_ms;
    };
    const Case cases[] = {
        {"forward", 0, 100, -ClockSignal::kNever, {25, 50, 99}, false, 100},
        {"forward, passed in one step", 0, 100, -ClockSignal::kNever, {75}, false, 4000},
        {"backward", 500, ClockSignal::kNever, 100, {475, 200, 101}, false, 100},
        {"backward to zero", 500, ClockSignal::kNever, 100, {450}, false, 0},
        {"poked", 0, 100, -ClockSignal::kNever, {50}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClockSignal signal;
        std::atomic<std::uint32_t> clock{c.start_ms};
        signal.Announce(c.start_ms);
        auto woken = std::async(std::launch::async, [&] {
            // Woken early only by a stale wake, which this signal never had: one wait suffices.
            return signal.Wait(clock, c.atOrAbove, c.atOrBelow, 20s);
        });
        for (const std::uint32_t value : c.shortOf) {
            clock = value;
            signal.Announce(value);
            EXPECT_EQ(woken.wait_for(60ms), std::future_status::timeout) << value;
        }
        if (c.poke) {
            signal.Poke();
        } else {
            clock = c.reaching_ms;
            signal.Announce(c.reaching_ms);
        }
        ASSERT_EQ(woken.wait_for(10s), std::future_status::ready);
        EXPECT_TRUE(woken.get());
    }
}

TEST(ClockSignal, NoSleepWhenThereAndTheLimitEndsAnUnansweredWait) {
    ClockSignal signal;
    EXPECT_FALSE(signal.Announced());
    std::atomic<std::uint32_t> clock{150};
    // Already there: no sleep at all, however long the limit.
    auto there = std::async(std::launch::async,
                            [&] { return signal.Wait(clock, 100, -ClockSignal::kNever, 20s); });
    ASSERT_EQ(there.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(there.get());
    // Nobody answers: the limit ends the wait and says so.
    EXPECT_FALSE(signal.Wait(clock, 1000, -ClockSignal::kNever, 30ms));
    // A poke with nobody waiting is kept for the next wait.
    signal.Poke();
    EXPECT_TRUE(signal.Wait(clock, 1000, -ClockSignal::kNever, 20s));
    signal.Announce(150);
    EXPECT_TRUE(signal.Announced());
}

}  // namespace
}  // namespace tarnwell::test
