#include "render/screen_saver_inhibitor.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace tarnwell::render {
namespace {

const char kService[] = "org.freedesktop.ScreenSaver";
const char kPath[] = "/org/freedesktop/ScreenSaver";
const char kInterface[] = "org.freedesktop.ScreenSaver";

}  // namespace

ScreenSaverInhibitor& ScreenSaverInhibitor::Instance() {
    static ScreenSaverInhibitor instance;
    return instance;
}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    // Lifted at exit even if a window was never stopped.
    if (m_cookie != 0) Uninhibit();
}

void ScreenSaverInhibitor::Acquire() {
    if (m_count++ == 0) Inhibit();
}

void ScreenSaverInhibitor::Release() {
    if (m_count == 0) return;
    if (--m_count == 0 && m_cookie != 0) Uninhibit();
}

void ScreenSaverInhibitor::Inhibit() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusInterface saver(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                         QString::fromLatin1(kInterface), bus);
    if (!saver.isValid()) return;
    const QDBusReply<std::uint32_t> reply = saver.call(
        QStringLiteral("Inhibit"), QStringLiteral("Tarnwell"), QStringLiteral("Playing video"));
    if (reply.isValid()) m_cookie = reply.value();
}

void ScreenSaverInhibitor::Uninhibit() {
    const std::uint32_t cookie = m_cookie;
    m_cookie = 0;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusInterface saver(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                         QString::fromLatin1(kInterface), bus);
    if (saver.isValid()) saver.call(QStringLiteral("UnInhibit"), cookie);
}

}  // namespace tarnwell::render
