#include "platform/precision_timer.h"

#include <mutex>
#include <unordered_map>

#include "platform/timer_service.h"

namespace tarnwell {
namespace {

// Namespace-scope so that it outlives the service, whose thread may still tick at exit.
std::mutex g_registryLock;
std::unordered_map<std::uint32_t, CMultimediaTimer*> g_registry;

void OnServiceEvent(std::uint32_t timerId, void* /*user*/) {
    CMultimediaTimer::ServiceTick(timerId);
}

}  // namespace

CMultimediaTimer::~CMultimediaTimer() {
    if (IsActive()) Stop();
}

int CMultimediaTimer::Start(int period_ms) {
    if (IsActive()) return 0;
    if (period_ms <= 0) return 0;
    const std::uint32_t id = HighResolutionTimerService::Instance().SetEvent(
        static_cast<std::uint32_t>(period_ms), 0, &OnServiceEvent, nullptr);
    if (id == 0) return 0;
    m_nTimerId = id;
    {
        std::lock_guard lock(g_registryLock);
        g_registry[id] = this;
    }
    m_bRunning = 1;
    return 1;
}

int CMultimediaTimer::Stop() {
    if (!IsActive()) return 1;
    const std::uint32_t id = m_nTimerId.load();
    {
        std::lock_guard lock(g_registryLock);
        g_registry.erase(id);
    }
    if (!HighResolutionTimerService::Instance().KillEvent(id)) return 0;
    m_bRunning = 0;
    m_nTimerId = 0;
    return 1;
}

void CMultimediaTimer::ServiceTick(std::uint32_t timerId) {
    CMultimediaTimer* timer = nullptr;
    {
        std::lock_guard lock(g_registryLock);
        const auto it = g_registry.find(timerId);
        if (it != g_registry.end()) timer = it->second;
    }
    if (timer != nullptr) timer->OnTimer();
}

}  // namespace tarnwell
