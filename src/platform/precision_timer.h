#pragma once
// PrecisionTimer: a PeriodicTimer on the high-resolution periodic timer service.
//
// Threads: OnTimer runs on the service thread, concurrently with the thread that started the
// timer. Start, Stop and IsActive may be called from any thread, OnTimer included. Once Stop has
// returned on a thread other than the service thread, OnTimer is not running and will not run
// again. A derived class whose OnTimer uses its own members calls Stop in its own destructor (the
// base destructor runs too late for that). Do not call Stop while holding a lock that OnTimer
// takes.
// Ownership: the process-wide registry holds plain pointers to running timers only.

#include <atomic>
#include <cstdint>

#include "platform/periodic_timer.h"

namespace tarnwell::platform {

class PrecisionTimer : public PeriodicTimer {
  public:
    PrecisionTimer() = default;
    ~PrecisionTimer() override;
    PrecisionTimer(const PrecisionTimer&) = delete;
    PrecisionTimer& operator=(const PrecisionTimer&) = delete;

    int Start(int period_ms) override;
    int Stop() override;
    int IsActive() override { return m_running.load(); }

    std::uint32_t TimerId() const { return m_timerId.load(); }

    // The service callback: turns an identifier back into its timer and calls OnTimer outside
    // the registry lock. Identifiers that are not (or no longer) registered are ignored.
    static void ServiceTick(std::uint32_t timerId);

  private:
    std::atomic<std::int32_t> m_running{0};
    std::atomic<std::uint32_t> m_timerId{0};
};

}  // namespace tarnwell::platform
