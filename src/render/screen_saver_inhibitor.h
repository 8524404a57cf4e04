#pragma once
// ScreenSaverInhibitor: keeps the desktop's screen saver off while any window shows pictures.
// One reference count for the process: the first Acquire asks the session bus's
// org.freedesktop.ScreenSaver to inhibit, the last Release (or exit) lifts it. Without a session
// bus or the service nothing happens and nothing fails.
//
// Threads: GUI thread. Ownership: one instance for the process (Instance), living until exit.

#include <QString>
#include <cstdint>

namespace tarnwell::render {

class ScreenSaverInhibitor {
  public:
    static ScreenSaverInhibitor& Instance();
    ~ScreenSaverInhibitor();

    void Acquire();
    void Release();
    int Count() const { return m_count; }
    // The service answered the inhibit call (false without a bus).
    bool Inhibiting() const { return m_cookie != 0; }

  private:
    ScreenSaverInhibitor() = default;
    void Inhibit();
    void Uninhibit();

    int m_count = 0;
    std::uint32_t m_cookie = 0;
};

}  // namespace tarnwell::render
