/*
 * Checks two timers built on one shared service that ticks on a thread of its own: one that is
 * subclassed and overrides OnTimer, and one that calls a function with a user pointer. Because
 * ticks come from another thread, the counters are atomic and much of the testing concerns Stop or
 * Kill meeting a tick that is running or late. Tests that call ServiceTick themselves use long
 * periods, so that real ticks do not disturb the count.
 */
#include "platform/precision_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/callback_timer.h"
#include "platform/timer_service.h"
#include "support/wait_until.h"

namespace tarnwell::platform {
namespace {

using test::WaitUntil;

class CountingTimer : public PrecisionTimer {
  public:
    void OnTimer() override {
        tickThread = std::this_thread::get_id();
        ++ticks;
        // Stopping from the service thread inside the tick must not wait for that same tick, or it
        // would never return. The result is kept for the test to read, with -1 meaning that Stop
        // has not returned yet.
        if (stopAfter > 0 && ticks.load() >= stopAfter) stopResult = Stop();
    }
    std::atomic<int> ticks{0};
    std::atomic<std::thread::id> tickThread{};
    int stopAfter = 0;
    std::atomic<int> stopResult{-1};
};

TEST(MultimediaTimer, TicksOnTheServiceThreadAndNotAfterStop) {
    CountingTimer timer;
    ASSERT_EQ(timer.Start(2), 1);
    EXPECT_EQ(timer.IsActive(), 1);
    ASSERT_TRUE(WaitUntil([&] { return timer.ticks.load() >= 3; }));
    EXPECT_NE(timer.tickThread.load(), std::this_thread::get_id());

    EXPECT_EQ(timer.Stop(), 1);
    EXPECT_EQ(timer.IsActive(), 0);
    EXPECT_EQ(timer.TimerId(), 0u);
    // Read after Stop has returned; from then on no tick may be running or start, so the count
    // must still be the same 30 ms later.
    const int ticksAtStop = timer.ticks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(timer.ticks.load(), ticksAtStop);
}

TEST(MultimediaTimer, StartTwiceKeepsOneEventAndStopTwiceSucceeds) {
    auto& service = HighResolutionTimerService::Instance();
    // The service is shared by the whole process, so the test compares with this starting count
    // and does not assume 0.
    const auto before = service.ActiveCount();
    CountingTimer timer;
    ASSERT_EQ(timer.Start(50), 1);
    const auto id = timer.TimerId();
    EXPECT_NE(id, 0u);
    // The refused second Start must not register another event, which would stay active after Stop
    // had ended the first.
    EXPECT_EQ(timer.Start(50), 0);
    EXPECT_EQ(timer.TimerId(), id);
    EXPECT_EQ(service.ActiveCount(), before + 1);

    EXPECT_EQ(timer.Stop(), 1);
    EXPECT_EQ(timer.Stop(), 1);
    EXPECT_EQ(service.ActiveCount(), before);
    // A period of 0 is refused even though the timer is idle.
    EXPECT_EQ(timer.Start(0), 0);
}

TEST(MultimediaTimer, ATickForAStoppedIdentifierDoesNothing) {
    CountingTimer timer;
    ASSERT_EQ(timer.Start(1000), 1);
    const auto id = timer.TimerId();
    PrecisionTimer::ServiceTick(id);  // registered: reaches the timer
    EXPECT_EQ(timer.ticks.load(), 1);
    ASSERT_EQ(timer.Stop(), 1);
    PrecisionTimer::ServiceTick(id);  // late delivery for the old identifier
    EXPECT_EQ(timer.ticks.load(), 1);
}

TEST(MultimediaTimer, AHandlerMayStopItsOwnTimer) {
    CountingTimer timer;
    timer.stopAfter = 2;
    ASSERT_EQ(timer.Start(1), 1);
    // Waits for the result and not for two ticks, since the count reaches 2 before Stop is called
    // in the handler.
    ASSERT_TRUE(WaitUntil([&] { return timer.stopResult.load() != -1; }));
    EXPECT_EQ(timer.stopResult.load(), 1);
    EXPECT_EQ(timer.IsActive(), 0);
    const int ticks = timer.ticks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(timer.ticks.load(), ticks);
}

TEST(MultimediaTimer, DestroyingATickingTimerWaitsForTheRunningTick) {
    // A slow handler is still running when the owner destroys the timer; Stop in the derived
    // destructor must not return before it ends (AddressSanitizer reports the use after free
    // otherwise).
    for (int round = 0; round < 20; ++round) {
        std::atomic<bool> entered{false};
        struct SlowTimer : PrecisionTimer {
            // Stop has to be called here and not left to the base destructor: payload is destroyed
            // between the two, and a tick could still be using it.
            ~SlowTimer() override { Stop(); }
            std::atomic<bool>* entered;
            std::unique_ptr<int> payload = std::make_unique<int>(0);
            void OnTimer() override {
                *entered = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                // The handler touches payload only after its sleep, so a Stop that returned early
                // would let it be freed first.
                ++*payload;
            }
        };
        auto timer = std::make_unique<SlowTimer>();
        timer->entered = &entered;
        ASSERT_EQ(timer->Start(1), 1);
        // Set at the start of the handler, so the reset below normally falls within its 2 ms
        // sleep.
        ASSERT_TRUE(WaitUntil([&] { return entered.load(); }));
        timer.reset();
    }
}

TEST(TimerService, RejectsZeroPeriodsAndUnknownIdentifiers) {
    auto& service = HighResolutionTimerService::Instance();
    EXPECT_EQ(service.SetEvent(
                  0, 0, [](std::uint32_t, void*) {}, nullptr),
              0u);
    // A missing callback is refused like a zero period; both give 0, which is never a valid
    // identifier, as KillEvent(0) confirms.
    EXPECT_EQ(service.SetEvent(10, 0, nullptr, nullptr), 0u);
    EXPECT_FALSE(service.KillEvent(0));
    const auto id = service.SetEvent(
        1000, 0, [](std::uint32_t, void*) {}, nullptr);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(service.KillEvent(id));
    EXPECT_FALSE(service.KillEvent(id));
}

struct CallbackCounter {
    std::atomic<int> calls{0};
    // A static function has no object of its own, so the counter travels through the user pointer
    // given to Initialise.
    static int Tick(void* user) {
        ++static_cast<CallbackCounter*>(user)->calls;
        return 0;
    }
};

TEST(CallbackTimer, CallsBackWithTheUserPointerUntilKilled) {
    CallbackCounter counter;
    CallbackTimer timer;
    EXPECT_EQ(timer.TimerId(), 0u);
    ASSERT_EQ(timer.Initialise(2, 0, &counter, &CallbackCounter::Tick), 1);
    ASSERT_TRUE(WaitUntil([&] { return counter.calls.load() >= 3; }));
    timer.Kill();
    EXPECT_EQ(timer.TimerId(), 0u);
    const int calls = counter.calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(counter.calls.load(), calls);
    timer.Kill();  // a second Kill is harmless
}

// A tick counts only if its user pointer is a timer and its identifier is the one that timer holds
// now. Of the first three calls, id + 1 and the null pointer fail this, leaving one callback.
TEST(CallbackTimer, OnlyTheCurrentIdentifierReachesTheCallback) {
    CallbackCounter counter;
    CallbackTimer timer;
    ASSERT_EQ(timer.Initialise(100000, 0, &counter, &CallbackCounter::Tick), 1);
    const auto id = timer.TimerId();
    CallbackTimer::ServiceTick(id, &timer);
    CallbackTimer::ServiceTick(id + 1, &timer);
    CallbackTimer::ServiceTick(id, nullptr);
    EXPECT_EQ(counter.calls.load(), 1);
    timer.Kill();
    // Kill sets the timer's identifier back to 0, so the old one no longer matches.
    CallbackTimer::ServiceTick(id, &timer);  // delivered after Kill
    EXPECT_EQ(counter.calls.load(), 1);
}

TEST(CallbackTimer, InitialisingAgainReplacesTheRunningEvent) {
    auto& service = HighResolutionTimerService::Instance();
    const auto before = service.ActiveCount();
    CallbackCounter counter;
    {
        CallbackTimer timer;
        ASSERT_EQ(timer.Initialise(100000, 0, &counter, &CallbackCounter::Tick), 1);
        // Unlike Start on the other timer, which refuses while running, this succeeds and ends the
        // earlier event, so the count rises by one and not two.
        ASSERT_EQ(timer.Initialise(100000, 0, &counter, &CallbackCounter::Tick), 1);
        EXPECT_EQ(service.ActiveCount(), before + 1);
    }
    // Kill was not called, so the destructor must have removed the event.
    EXPECT_EQ(service.ActiveCount(), before);
}

}  // namespace
}  // namespace tarnwell::platform
