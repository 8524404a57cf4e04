#pragma once
// ScreenSaverInhibitor: keeps the desktop's screen saver off while any window shows pictures.
// One reference count for the process: the first Acquire asks the session bus's
// org.freedesktop.ScreenSaver to inhibit, the last Release lifts it, and so does the
// application's aboutToQuit (windows still counted then are not waited for; static destruction
// is too late to talk to the bus). Without a session bus or the service nothing happens and
// nothing fails.
//
// Threads: GUI thread. Ownership: one instance for the process (Instance), living until exit;
// a bus set with SetBus is borrowed until it is replaced.

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <optional>

namespace tarnwell::render {

// Where the inhibitor's two calls go: the session bus unless another is set.
class ScreenSaverBus {
  public:
    virtual ~ScreenSaverBus() = default;
    // The service's cookie, or nothing when there is no bus or no service.
    virtual std::optional<std::uint32_t> Inhibit(const QString& application,
                                                 const QString& reason) = 0;
    virtual void UnInhibit(std::uint32_t cookie) = 0;
};

class ScreenSaverInhibitor {
  public:
    static ScreenSaverInhibitor& Instance();

    void Acquire();
    void Release();
    int Count() const { return m_count; }
    // The service answered the inhibit call (false without a bus).
    bool Inhibiting() const { return m_cookie.has_value(); }

    // Sends the calls to `bus` (null: the session bus again). Tests put a fake bus in.
    void SetBus(ScreenSaverBus* bus) { m_bus = bus; }

  private:
    ScreenSaverInhibitor() = default;
    ScreenSaverBus& Bus();
    void Uninhibit();
    // At the application's exit: the inhibition is lifted whatever the count.
    void LiftAtExit();
    void WatchExit();

    int m_count = 0;
    std::optional<std::uint32_t> m_cookie;
    ScreenSaverBus* m_bus = nullptr;
    QPointer<QCoreApplication> m_watchedApp;
    QMetaObject::Connection m_exitConnection;
};

}  // namespace tarnwell::render
