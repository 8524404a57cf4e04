/*
 * Runs a plain callback on the shared timer service. Initialise registers the record itself as the
 * event's user pointer, ServiceTick turns that pointer back into the timer, and Kill ends the
 * event. The stored identifier ties the three together, with 0 meaning no event.
 */
#include "platform/callback_timer.h"

#include <mutex>

#include "platform/timer_service.h"

namespace tarnwell::platform {
namespace {

std::mutex g_callbackTimerLock;

}  // namespace

CallbackTimer::~CallbackTimer() {
    Kill();
}

int CallbackTimer::Initialise(std::uint32_t period_ms, std::uint32_t resolution_ms, void* user,
                              Callback callback) {
    // Initialising again would otherwise leave the old event ticking into this record.
    Kill();
    m_period_ms = period_ms;
    m_resolution_ms = resolution_ms;
    m_user = user;
    m_callback = callback;
    m_timerId = HighResolutionTimerService::Instance().SetEvent(period_ms, resolution_ms,
                                                                &CallbackTimer::ServiceTick, this);
    return m_timerId.load() != 0 ? 1 : 0;
}

void CallbackTimer::Kill() {
    const std::uint32_t id = m_timerId.load();
    if (id == 0) return;
    // Waits for a running tick of this event unless called on the service thread, so the record
    // outlives its last use.
    HighResolutionTimerService::Instance().KillEvent(id);
    m_timerId = 0;
}

void CallbackTimer::ServiceTick(std::uint32_t timerId, void* record) {
    auto* timer = static_cast<CallbackTimer*>(record);
    if (timer == nullptr) return;
    std::lock_guard lock(g_callbackTimerLock);
    if (timerId == timer->m_timerId.load() && timer->m_callback != nullptr) {
        timer->m_callback(timer->m_user);
    }
}

}  // namespace tarnwell::platform
