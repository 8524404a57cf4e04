#pragma once
// CallbackTimer: a plain periodic timer on the high-resolution service that calls a function
// with a user pointer. The main view runs one at 25 ms as the engine's heartbeat.
//
// Threads: the callback runs on the service thread while the process-wide callback-timer lock is
// held, so a tick never overlaps another callback-timer tick. Initialise and Kill belong to the
// owner's thread; once Kill (or the destructor) has returned, the callback is not running and
// will not run again. Do not call Kill while holding a lock that the callback takes.
// Ownership: the user pointer stays the caller's.

#include <atomic>
#include <cstdint>

namespace tarnwell::platform {

class CallbackTimer {
  public:
    using Callback = int (*)(void* user);

    CallbackTimer() = default;
    ~CallbackTimer();
    CallbackTimer(const CallbackTimer&) = delete;
    CallbackTimer& operator=(const CallbackTimer&) = delete;

    // Stores the values and creates the periodic event; 1 when the service gave an identifier.
    // A running timer is killed first.
    int Initialise(std::uint32_t period_ms, std::uint32_t resolution_ms, void* user,
                   Callback callback);
    void Kill();

    std::uint32_t TimerId() const { return m_timerId.load(); }

    // The service callback: calls the record's callback (inside the callback-timer lock) only
    // when `timerId` is the record's current identifier.
    static void ServiceTick(std::uint32_t timerId, void* record);

  private:
    Callback m_callback = nullptr;
    void* m_user = nullptr;
    std::uint32_t m_period_ms = 0;
    std::uint32_t m_resolution_ms = 0;
    std::atomic<std::uint32_t> m_timerId{0};
};

}  // namespace tarnwell::platform
