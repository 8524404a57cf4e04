#pragma once
// AutoResetEvent: one waiter passes per Set; a Set with nobody waiting is kept until the next
// wait. Waits are bounded so a waiter can re-check its stop mark.
//
// Threads: any. Ownership: plain value.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tarnwell::playback {

class AutoResetEvent {
  public:
    void Set() {
        {
            std::lock_guard lock(m_lock);
            m_set = true;
        }
        m_cv.notify_one();
    }
    void Reset() {
        std::lock_guard lock(m_lock);
        m_set = false;
    }
    // True when the event was set (and is now reset again), false on time-out.
    bool Wait(std::chrono::milliseconds limit) {
        std::unique_lock lock(m_lock);
        if (!m_cv.wait_for(lock, limit, [this] { return m_set; })) return false;
        m_set = false;
        return true;
    }

  private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_set = false;
};

}  // namespace tarnwell::playback
