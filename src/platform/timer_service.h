#pragma once
// The high-resolution periodic timer service behind PrecisionTimer and CallbackTimer: one
// service thread that calls each registered event's callback every period.
//
// Threads: SetEvent and KillEvent may be called from any thread, including from inside a
// callback. Every callback runs on the single service thread, one at a time, never under the
// service's own lock. KillEvent from any other thread returns only after a callback of that
// event that is running has finished, so the caller may then free what the callback uses; do
// not call it while holding a lock that the callback takes.
// Ownership: the service never owns the user pointers it passes to callbacks.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace tarnwell::platform {

class HighResolutionTimerService {
  public:
    using Callback = void (*)(std::uint32_t timerId, void* user);

    // The process-wide service; its thread starts with the first event.
    static HighResolutionTimerService& Instance();

    HighResolutionTimerService() = default;
    ~HighResolutionTimerService();
    HighResolutionTimerService(const HighResolutionTimerService&) = delete;
    HighResolutionTimerService& operator=(const HighResolutionTimerService&) = delete;

    // A periodic event; returns its identifier, never 0, or 0 when period_ms is 0 or the callback
    // is null. The first call comes one period from now. The resolution is accepted for the
    // callers' sake; the service always schedules as finely as the system sleeps.
    std::uint32_t SetEvent(std::uint32_t period_ms, std::uint32_t resolution_ms, Callback callback,
                           void* user);
    // False when the identifier names no live event.
    bool KillEvent(std::uint32_t timerId);

    std::size_t ActiveCount() const;

  private:
    using Clock = std::chrono::steady_clock;
    struct Event {
        Clock::duration period;
        Clock::time_point due;
        Callback callback;
        void* user;
    };

    void Run();

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_callbackDone;
    std::unordered_map<std::uint32_t, Event> m_events;
    std::uint32_t m_lastId = 0;
    std::uint32_t m_runningId = 0;  // the event whose callback runs now, 0 when none
    bool m_quit = false;
    std::thread m_thread;
};

}  // namespace tarnwell::platform
