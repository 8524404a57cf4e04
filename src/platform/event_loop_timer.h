#pragma once
// EventLoopTimer: a PeriodicTimer whose ticks come through the Qt event loop of the thread that
// started it, the way window timers come through a thread's message loop.
//
// Threads: Start on a thread that has a Qt event dispatcher (the main thread under a
// QCoreApplication, or a QThread); without one Start returns 0. OnTimer runs on that thread, and
// only while it processes events. Stop and destroy the timer on that thread; Stop from another
// thread unregisters at once (later ticks do nothing) and kills the Qt timer through the owning
// thread's event queue, but the caller must then make sure OnTimer is not running.
// Ownership: the timer owns a small QObject on the starting thread that receives the Qt timer
// events; the process-wide registry holds plain pointers to running timers only.

#include <atomic>
#include <cstdint>

#include "platform/periodic_timer.h"

class QObject;

namespace tarnwell::platform {

class EventLoopTimer : public PeriodicTimer {
  public:
    EventLoopTimer() = default;
    ~EventLoopTimer() override;
    EventLoopTimer(const EventLoopTimer&) = delete;
    EventLoopTimer& operator=(const EventLoopTimer&) = delete;

    int Start(int period_ms) override;
    int Stop() override;
    int IsActive() override { return m_running.load(); }

    std::uint32_t TimerId() const { return m_timerId.load(); }

    // The service callback: turns an identifier back into its timer and calls OnTimer outside
    // the registry lock. Identifiers that are not (or no longer) registered are ignored.
    static void ServiceTick(std::uint32_t timerId);

  private:
    void ReleaseHost();

    std::atomic<std::int32_t> m_running{0};
    std::atomic<std::uint32_t> m_timerId{0};
    QObject* m_host = nullptr;
};

}  // namespace tarnwell::platform
