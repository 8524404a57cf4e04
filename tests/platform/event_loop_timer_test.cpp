/*
 * Drives a timer whose ticks are delivered by the event loop of the thread that called Start.
 * WaitUntil processes events on the calling thread while it polls, so ticks arrive during it and
 * not during a plain sleep. Other tests call ServiceTick directly with an identifier to imitate a
 * delivery at a chosen moment.
 */
#include "platform/event_loop_timer.h"

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <memory>
#include <thread>

#include "support/wait_until.h"

namespace tarnwell::platform {
namespace {

using test::WaitUntil;

class CountingStdTimer : public EventLoopTimer {
  public:
    void OnTimer() override {
        tickThread = QThread::currentThread();
        ++ticks;
        // Stops from inside its own tick: with stopAfter 3 the third tick is the last, so the
        // count stays exactly 3.
        if (stopAfter > 0 && ticks.load() >= stopAfter) Stop();
    }
    std::atomic<int> ticks{0};
    std::atomic<QThread*> tickThread{nullptr};
    int stopAfter = 0;
};

TEST(StdTimer, TicksOnlyWhileTheStartingThreadProcessesEvents) {
    CountingStdTimer timer;
    ASSERT_EQ(timer.Start(1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(timer.ticks.load(), 0);  // no event processing, no tick

    ASSERT_TRUE(WaitUntil([&] { return timer.ticks.load() >= 3; }));
    EXPECT_EQ(timer.tickThread.load(), QThread::currentThread());

    EXPECT_EQ(timer.Stop(), 1);
    const int ticks = timer.ticks.load();
    // The condition is never true, so this only processes events for 30 ms and gives a leftover
    // tick the chance to show up.
    WaitUntil([] { return false; }, std::chrono::milliseconds(30));
    EXPECT_EQ(timer.ticks.load(), ticks);
}

TEST(StdTimer, TicksOnTheEventLoopOfTheThreadThatStartedIt) {
    QThread worker;
    worker.start();
    auto timer = std::make_unique<CountingStdTimer>();
    timer->stopAfter = 3;
    std::atomic<int> started{-1};
    QObject context;
    context.moveToThread(&worker);
    // context lives on the worker, so Start runs there and binds the timer to that loop. The
    // blocking call also makes sure that started is set before it is read.
    QMetaObject::invokeMethod(
        &context, [&] { started = timer->Start(1); }, Qt::BlockingQueuedConnection);
    ASSERT_EQ(started.load(), 1);
    ASSERT_TRUE(WaitUntil([&] { return timer->IsActive() == 0; }));
    EXPECT_EQ(timer->ticks.load(), 3);
    EXPECT_EQ(timer->tickThread.load(), &worker);
    // Destroy the timer (and its Qt host) on its own thread.
    QMetaObject::invokeMethod(
        &context, [&] { timer.reset(); }, Qt::BlockingQueuedConnection);
    context.moveToThread(QThread::currentThread());
    worker.quit();
    worker.wait();
}

TEST(StdTimer, StartAndStopRulesAndLateTicks) {
    CountingStdTimer timer;
    // The long period keeps real ticks out of the test, so only the direct ServiceTick calls are
    // counted.
    ASSERT_EQ(timer.Start(100000), 1);
    const auto id = timer.TimerId();
    EXPECT_NE(id, 0u);
    // Starting a running timer is refused and leaves the first event and its identifier in place.
    EXPECT_EQ(timer.Start(10), 0);
    EXPECT_EQ(timer.TimerId(), id);

    EventLoopTimer::ServiceTick(id);
    EXPECT_EQ(timer.ticks.load(), 1);
    EXPECT_EQ(timer.Stop(), 1);
    EXPECT_EQ(timer.Stop(), 1);
    EventLoopTimer::ServiceTick(id);  // late delivery for the old identifier
    EXPECT_EQ(timer.ticks.load(), 1);
}

TEST(StdTimer, DoesNotStartOnAThreadWithoutAnEventLoop) {
    // -1 tells a thread that never reached Start from a refused Start, which gives 0.
    std::atomic<int> started{-1};
    std::thread plain([&] {
        CountingStdTimer timer;
        started = timer.Start(10);
    });
    plain.join();
    EXPECT_EQ(started.load(), 0);
}

TEST(StdTimer, StopFromAnotherThreadSilencesTheTimer) {
    CountingStdTimer timer;
    ASSERT_EQ(timer.Start(1), 1);
    // This thread processes no events between Start and the join, so a tick that fell due
    // meanwhile must be dropped by the time the loop runs below.
    std::thread other([&] { EXPECT_EQ(timer.Stop(), 1); });
    other.join();
    EXPECT_EQ(timer.IsActive(), 0);
    WaitUntil([] { return false; }, std::chrono::milliseconds(30));
    EXPECT_EQ(timer.ticks.load(), 0);
}

}  // namespace
}  // namespace tarnwell::platform
