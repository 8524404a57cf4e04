/*
 * Delivers service ticks to PrecisionTimer objects through a registry keyed by event identifier.
 * Start creates the event and then registers the timer; Stop unregisters first and then kills the
 * event. A tick whose identifier is not found is dropped.
 */
#include "platform/precision_timer.h"

#include <mutex>
#include <unordered_map>

#include "platform/timer_service.h"

namespace tarnwell::platform {
namespace {

// Namespace-scope so that it outlives the service, whose thread may still tick at exit.
std::mutex g_registryLock;
std::unordered_map<std::uint32_t, PrecisionTimer*> g_registry;

void OnServiceEvent(std::uint32_t timerId, void* /*user*/) {
    PrecisionTimer::ServiceTick(timerId);
}

}  // namespace

PrecisionTimer::~PrecisionTimer() {
    if (IsActive()) Stop();
}

int PrecisionTimer::Start(int period_ms) {
    if (IsActive()) return 0;
    if (period_ms <= 0) return 0;
    const std::uint32_t id = HighResolutionTimerService::Instance().SetEvent(
        static_cast<std::uint32_t>(period_ms), 0, &OnServiceEvent, nullptr);
    if (id == 0) return 0;
    m_timerId = id;
    {
        std::lock_guard lock(g_registryLock);
        g_registry[id] = this;
    }
    m_running = 1;
    return 1;
}

int PrecisionTimer::Stop() {
    if (!IsActive()) return 1;
    const std::uint32_t id = m_timerId.load();
    {
        std::lock_guard lock(g_registryLock);
        g_registry.erase(id);
    }
    // The registry lock is already released here: KillEvent may wait for a running tick, and that
    // tick needs the lock for its lookup. On failure the running flag stays set.
    if (!HighResolutionTimerService::Instance().KillEvent(id)) return 0;
    m_running = 0;
    m_timerId = 0;
    return 1;
}

void PrecisionTimer::ServiceTick(std::uint32_t timerId) {
    PrecisionTimer* timer = nullptr;
    {
        std::lock_guard lock(g_registryLock);
        const auto it = g_registry.find(timerId);
        if (it != g_registry.end()) timer = it->second;
    }
    // Called with the lock released, so OnTimer can call Stop, which takes the same lock.
    if (timer != nullptr) timer->OnTimer();
}

}  // namespace tarnwell::platform
