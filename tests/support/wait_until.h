#pragma once
// Polls a condition while the calling thread processes Qt events; the deadline is generous and
// only guards against a hang, it never measures speed.

#include <QCoreApplication>
#include <QThread>
#include <chrono>

namespace tarnwell::test {

template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

}  // namespace tarnwell::test
