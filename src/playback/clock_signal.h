#pragma once
// ClockSignal: how the movers of a channel clock wake the window's pacing. The decode thread
// holding a picture that is not due yet says which clock values make it due and sleeps; whoever
// moves the clock announces the new value, and the sleeper is woken only once a value reaches its
// picture, or when its own window pokes it (a stop, hold, reset or change of direction). Thread
// wake-ups are what playback pays most for besides decoding: sixteen decode threads polling the
// clock woke about twice per picture, most of the time for nothing.
// A clock moved without announcements is still seen when the waiter's time limit runs out.
//
// Threads: Announce and Poke from any thread (the heartbeat, the GUI thread, the decode thread);
// Wait from one thread at a time (the window's decode thread). Ownership: a plain member.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>

namespace tarnwell::playback {

class ClockSignal {
  public:
    static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

    // The clock now reads `clock_ms`: wakes the waiter when that reaches its picture.
    void Announce(std::int64_t clock_ms) {
        m_announced.store(true);
        if (!m_waiting.load()) return;
        const std::int64_t clock = clock_ms;
        if (clock >= m_atOrAbove.load() || -clock >= m_negAtOrBelow.load()) Wake();
    }

    // Wakes the waiter whatever the clock reads; kept for the next wait when nobody waits.
    void Poke() { Wake(); }

    // Some mover announces: a waiter may sleep until it is woken rather than poll the clock.
    bool Announced() const { return m_announced.load(); }

    // Sleeps until `clock` reaches `atOrAbove` or falls to `atOrBelow` (kNever / -kNever: no such
    // bound), a poke, or `limit`. False when the limit ran out. Returns at once when the clock is
    // there already; may return early (the caller checks again).
    template <typename Clock>
    bool Wait(const std::atomic<Clock>& clock, std::int64_t atOrAbove, std::int64_t atOrBelow,
              std::chrono::milliseconds limit) {
        m_atOrAbove.store(atOrAbove);
        m_negAtOrBelow.store(-atOrBelow);
        // Registered before the clock is read: a mover that changes it afterwards sees the waiter.
        m_waiting.store(true);
        const std::int64_t now = clock.load();
        bool woken = true;
        if (now < atOrAbove && now > atOrBelow) {
            std::unique_lock lock(m_lock);
            woken = m_cv.wait_for(lock, limit, [this] { return m_woken; });
            m_woken = false;
        }
        m_waiting.store(false);
        return woken;
    }

  private:
    void Wake() {
        {
            std::lock_guard lock(m_lock);
            m_woken = true;
        }
        m_cv.notify_one();
    }

    std::atomic<bool> m_announced{false};
    std::atomic<bool> m_waiting{false};
    std::atomic<std::int64_t> m_atOrAbove{kNever};
    std::atomic<std::int64_t> m_negAtOrBelow{kNever};  // negated: one comparison direction
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_woken = false;  // guarded by m_lock
};

}  // namespace tarnwell::playback
