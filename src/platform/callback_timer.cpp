#include "platform/callback_timer.h"

#include <mutex>

#include "platform/timer_service.h"

namespace tarnwell {
namespace {

std::mutex g_callbackTimerLock;

}  // namespace

CCallbackTimer::~CCallbackTimer() {
    Kill();
}

int CCallbackTimer::Initialise(std::uint32_t period_ms, std::uint32_t resolution_ms, void* user,
                               Callback callback) {
    // Initialising again would otherwise leave the old event ticking into this record.
    Kill();
    m_nPeriod_ms = period_ms;
    m_nResolution_ms = resolution_ms;
    m_pUser = user;
    m_pCallback = callback;
    m_nTimerId = HighResolutionTimerService::Instance().SetEvent(
        period_ms, resolution_ms, &CCallbackTimer::ServiceTick, this);
    return m_nTimerId.load() != 0 ? 1 : 0;
}

void CCallbackTimer::Kill() {
    const std::uint32_t id = m_nTimerId.load();
    if (id == 0) return;
    HighResolutionTimerService::Instance().KillEvent(id);
    m_nTimerId = 0;
}

void CCallbackTimer::ServiceTick(std::uint32_t timerId, void* record) {
    auto* timer = static_cast<CCallbackTimer*>(record);
    if (timer == nullptr) return;
    std::lock_guard lock(g_callbackTimerLock);
    if (timerId == timer->m_nTimerId.load() && timer->m_pCallback != nullptr) {
        timer->m_pCallback(timer->m_pUser);
    }
}

}  // namespace tarnwell
