#include "platform/event_loop_timer.h"

#include <QAbstractEventDispatcher>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimerEvent>
#include <mutex>
#include <unordered_map>

namespace tarnwell::platform {
namespace {

std::mutex g_registryLock;
std::unordered_map<std::uint32_t, EventLoopTimer*> g_registry;

// Receives the Qt timer events on the starting thread and hands their identifiers on.
class EventLoopTimerHost final : public QObject {
  protected:
    void timerEvent(QTimerEvent* event) override {
        EventLoopTimer::ServiceTick(static_cast<std::uint32_t>(event->timerId()));
    }
};

}  // namespace

EventLoopTimer::~EventLoopTimer() {
    if (IsActive()) Stop();
    ReleaseHost();
}

int EventLoopTimer::Start(int period_ms) {
    if (IsActive()) return 0;
    if (period_ms < 0) return 0;
    // A zero period would make Qt tick whenever the loop is idle, a busy loop.
    if (period_ms == 0) period_ms = 1;
    if (QAbstractEventDispatcher::instance() == nullptr) return 0;
    if (m_host != nullptr && m_host->thread() != QThread::currentThread()) ReleaseHost();
    if (m_host == nullptr) m_host = new EventLoopTimerHost;
    // Qt timer identifiers are unique in the process while the timer lives.
    const int id = m_host->startTimer(period_ms, Qt::PreciseTimer);
    if (id <= 0) return 0;
    m_timerId = static_cast<std::uint32_t>(id);
    m_running = 1;
    {
        std::lock_guard lock(g_registryLock);
        g_registry[static_cast<std::uint32_t>(id)] = this;
    }
    return 1;
}

int EventLoopTimer::Stop() {
    if (!IsActive()) return 1;
    const std::uint32_t id = m_timerId.load();
    {
        std::lock_guard lock(g_registryLock);
        g_registry.erase(id);
    }
    QObject* host = m_host;
    if (host->thread() == QThread::currentThread()) {
        host->killTimer(static_cast<int>(id));
    } else {
        // Qt kills a timer only on its own thread.
        QMetaObject::invokeMethod(
            host, [host, id] { host->killTimer(static_cast<int>(id)); }, Qt::QueuedConnection);
    }
    m_running = 0;
    m_timerId = 0;
    return 1;
}

void EventLoopTimer::ReleaseHost() {
    if (m_host == nullptr) return;
    if (m_host->thread() == QThread::currentThread()) {
        delete m_host;
    } else {
        m_host->deleteLater();
    }
    m_host = nullptr;
}

void EventLoopTimer::ServiceTick(std::uint32_t timerId) {
    EventLoopTimer* timer = nullptr;
    {
        std::lock_guard lock(g_registryLock);
        const auto it = g_registry.find(timerId);
        if (it != g_registry.end()) timer = it->second;
    }
    if (timer != nullptr) timer->OnTimer();
}

}  // namespace tarnwell::platform
