/*
 * Keeps the desktop's screen saver off while at least one user holds it, by counting Acquire and
 * Release and talking to the session bus only when the count leaves or returns to zero. The cookie
 * from Inhibit is kept for the matching UnInhibit. Leaving the application lifts the inhibition
 * whatever the count.
 */
#include "render/screen_saver_inhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace tarnwell::render {
namespace {

const char kService[] = "org.freedesktop.ScreenSaver";
const char kPath[] = "/org/freedesktop/ScreenSaver";
const char kInterface[] = "org.freedesktop.ScreenSaver";

class SessionBus : public ScreenSaverBus {
  public:
    // Without a session bus, the service or a valid reply there is no cookie, and playback simply
    // goes on uninhibited.
    std::optional<std::uint32_t> Inhibit(const QString& application,
                                         const QString& reason) override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return std::nullopt;
        QDBusInterface saver(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                             QString::fromLatin1(kInterface), bus);
        if (!saver.isValid()) return std::nullopt;
        const QDBusReply<std::uint32_t> reply =
            saver.call(QStringLiteral("Inhibit"), application, reason);
        if (!reply.isValid()) return std::nullopt;
        return reply.value();
    }

    void UnInhibit(std::uint32_t cookie) override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;
        QDBusInterface saver(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                             QString::fromLatin1(kInterface), bus);
        if (saver.isValid()) saver.call(QStringLiteral("UnInhibit"), cookie);
    }
};

}  // namespace

ScreenSaverInhibitor& ScreenSaverInhibitor::Instance() {
    static ScreenSaverInhibitor instance;
    return instance;
}

ScreenSaverBus& ScreenSaverInhibitor::Bus() {
    static SessionBus session;
    return m_bus != nullptr ? *m_bus : session;
}

void ScreenSaverInhibitor::Acquire() {
    WatchExit();
    // Only the first holder asks. If that is refused, later holders do not retry until the count
    // has been back at zero.
    if (m_count++ == 0)
        m_cookie = Bus().Inhibit(QStringLiteral("Tarnwell"), QStringLiteral("Playing video"));
}

void ScreenSaverInhibitor::Release() {
    // Releases that arrive after LiftAtExit has zeroed the count end here and cannot make it
    // negative.
    if (m_count == 0) return;
    if (--m_count == 0) Uninhibit();
}

void ScreenSaverInhibitor::Uninhibit() {
    if (!m_cookie) return;
    const std::uint32_t cookie = *m_cookie;
    // Cleared before the call, so a cookie is handed back once.
    m_cookie.reset();
    Bus().UnInhibit(cookie);
}

void ScreenSaverInhibitor::LiftAtExit() {
    m_count = 0;
    Uninhibit();
}

void ScreenSaverInhibitor::WatchExit() {
    QCoreApplication* app = QCoreApplication::instance();
    // One connection per application object; a new object replaces the old connection.
    if (app == nullptr || app == m_watchedApp) return;
    QObject::disconnect(m_exitConnection);
    m_watchedApp = app;
    m_exitConnection =
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [this] { LiftAtExit(); });
}

}  // namespace tarnwell::render
