#pragma once
// A watchdog for tests that drive a program through actions which must each return: an action
// that has not returned within the limit (generous: it guards against a hang, never measures
// speed) is named on stderr and the process aborts, so the test fails with the action's name
// instead of hanging until the test runner's timeout.
//
// Threads: Arm and Disarm from the test thread; the watchdog's own thread only reads the armed
// action under the lock. Ownership: owns its thread, joined in the destructor.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace tarnwell::test {

class Watchdog {
  public:
    explicit Watchdog(std::chrono::seconds limit) : m_limit(limit), m_thread([this] { Watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(m_lock);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Runs `action`, named `what`, under the watchdog.
    template <typename Action>
    void Run(const std::string& what, Action action) {
        Arm(what);
        action();
        Disarm();
    }

    void Arm(const std::string& what) {
        {
            std::lock_guard lock(m_lock);
            m_what = what;
            m_deadline = std::chrono::steady_clock::now() + m_limit;
            m_armed = true;
        }
        m_wake.notify_all();
    }
    void Disarm() {
        std::lock_guard lock(m_lock);
        m_armed = false;
    }

  private:
    void Watch() {
        std::unique_lock lock(m_lock);
        while (!m_quit) {
            if (!m_armed) {
                m_wake.wait(lock);
                continue;
            }
            const auto deadline = m_deadline;
            if (m_wake.wait_until(lock, deadline) == std::cv_status::timeout && m_armed &&
                m_deadline == deadline) {
                std::fprintf(stderr, "watchdog: \"%s\" did not return within %lld s\n",
                             m_what.c_str(), static_cast<long long>(m_limit.count()));
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    const std::chrono::seconds m_limit;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::string m_what;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_armed = false;
    bool m_quit = false;
    std::thread m_thread;  // last: starts once the members above exist
};

}  // namespace tarnwell::test
