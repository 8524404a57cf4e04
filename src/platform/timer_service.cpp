#include "platform/timer_service.h"

namespace tarnwell::platform {

HighResolutionTimerService& HighResolutionTimerService::Instance() {
    static HighResolutionTimerService service;
    return service;
}

HighResolutionTimerService::~HighResolutionTimerService() {
    {
        std::lock_guard lock(m_lock);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

std::uint32_t HighResolutionTimerService::SetEvent(std::uint32_t period_ms,
                                                   std::uint32_t /*resolution_ms*/,
                                                   Callback callback, void* user) {
    if (period_ms == 0 || callback == nullptr) return 0;
    std::uint32_t id = 0;
    {
        std::lock_guard lock(m_lock);
        if (m_quit) return 0;
        // Identifiers are not reused while alive, and 0 means "none".
        do {
            id = ++m_lastId;
        } while (id == 0 || m_events.contains(id));
        const auto period = std::chrono::milliseconds(period_ms);
        m_events.emplace(id, Event{period, Clock::now() + period, callback, user});
        if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
    }
    m_wake.notify_all();
    return id;
}

bool HighResolutionTimerService::KillEvent(std::uint32_t timerId) {
    std::unique_lock lock(m_lock);
    if (m_events.erase(timerId) == 0) return false;
    // A callback may kill its own event; only other threads wait for the running call.
    if (std::this_thread::get_id() != m_thread.get_id()) {
        m_callbackDone.wait(lock, [&] { return m_runningId != timerId; });
    }
    return true;
}

std::size_t HighResolutionTimerService::ActiveCount() const {
    std::lock_guard lock(m_lock);
    return m_events.size();
}

void HighResolutionTimerService::Run() {
    std::unique_lock lock(m_lock);
    while (!m_quit) {
        if (m_events.empty()) {
            m_wake.wait(lock);
            continue;
        }
        auto next = m_events.begin();
        for (auto it = m_events.begin(); it != m_events.end(); ++it) {
            if (it->second.due < next->second.due) next = it;
        }
        const auto now = Clock::now();
        if (next->second.due > now) {
            // A copy: the event may be killed while this thread waits.
            const Clock::time_point due = next->second.due;
            m_wake.wait_until(lock, due);
            continue;
        }
        Event& event = next->second;
        const std::uint32_t id = next->first;
        const Callback callback = event.callback;
        void* const user = event.user;
        // Stay on the period grid; after a stall longer than a period, skip the missed ticks
        // instead of firing them in a burst.
        event.due += event.period;
        if (event.due <= now) event.due = now + event.period;

        m_runningId = id;
        lock.unlock();
        callback(id, user);
        lock.lock();
        m_runningId = 0;
        m_callbackDone.notify_all();
    }
}

}  // namespace tarnwell::platform
