#include "platform/event_loop_timer.h"

#include <QAbstractEventDispatcher>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimerEvent>
#include <mutex>
#include <unordered_map>

namespace tarnwell {
namespace {

std::mutex g_registryLock;
std::unordered_map<std::uint32_t, CStdTimer*> g_registry;

// Receives the Qt timer events on the starting thread and hands their identifiers on.
class StdTimerHost final : public QObject {
  protected:
    void timerEvent(QTimerEvent* event) override {
        CStdTimer::ServiceTick(static_cast<std::uint32_t>(event->timerId()));
    }
};

}  // namespace

CStdTimer::~CStdTimer() {
    if (IsActive()) Stop();
    ReleaseHost();
}

int CStdTimer::Start(int period_ms) {
    if (IsActive()) return 0;
    if (period_ms < 0) return 0;
    // A zero period would make Qt tick whenever the loop is idle, a busy loop.
    if (period_ms == 0) period_ms = 1;
    if (QAbstractEventDispatcher::instance() == nullptr) return 0;
    if (m_pHost != nullptr && m_pHost->thread() != QThread::currentThread()) ReleaseHost();
    if (m_pHost == nullptr) m_pHost = new StdTimerHost;
    // Qt timer identifiers are unique in the process while the timer lives.
    const int id = m_pHost->startTimer(period_ms, Qt::PreciseTimer);
    if (id <= 0) return 0;
    m_nTimerId = static_cast<std::uint32_t>(id);
    m_bRunning = 1;
    {
        std::lock_guard lock(g_registryLock);
        g_registry[static_cast<std::uint32_t>(id)] = this;
    }
    return 1;
}

int CStdTimer::Stop() {
    if (!IsActive()) return 1;
    const std::uint32_t id = m_nTimerId.load();
    {
        std::lock_guard lock(g_registryLock);
        g_registry.erase(id);
    }
    QObject* host = m_pHost;
    if (host->thread() == QThread::currentThread()) {
        host->killTimer(static_cast<int>(id));
    } else {
        // Qt kills a timer only on its own thread.
        QMetaObject::invokeMethod(
            host, [host, id] { host->killTimer(static_cast<int>(id)); }, Qt::QueuedConnection);
    }
    m_bRunning = 0;
    m_nTimerId = 0;
    return 1;
}

void CStdTimer::ReleaseHost() {
    if (m_pHost == nullptr) return;
    if (m_pHost->thread() == QThread::currentThread()) {
        delete m_pHost;
    } else {
        m_pHost->deleteLater();
    }
    m_pHost = nullptr;
}

void CStdTimer::ServiceTick(std::uint32_t timerId) {
    CStdTimer* timer = nullptr;
    {
        std::lock_guard lock(g_registryLock);
        const auto it = g_registry.find(timerId);
        if (it != g_registry.end()) timer = it->second;
    }
    if (timer != nullptr) timer->OnTimer();
}

}  // namespace tarnwell
