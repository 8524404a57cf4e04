#pragma once
// The Linux form of registering the backup file type: a freedesktop MIME type for "*.ssf" and a
// desktop entry that opens such a file with this program, installed for the user under
// $XDG_DATA_HOME (~/.local/share) at start-up.
//
// Files are written only when their contents differ from what is there, and the desktop's caches
// are refreshed only then, so a normal start touches nothing. The user's choice of default
// application (mimeapps.list) is never written: the entry only offers itself. Failures are
// silent; the program works the same without the entry.
//
// Threads: the GUI thread at start-up (plain file writes; the cache refresh runs detached).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tarnwell::app {

inline constexpr const char* kMimeType = "application/x-tarnwell-ssf";
// Set (to anything but "" or "0") to keep the program from installing its desktop files; the
// test harness sets it for every test.
inline constexpr const char* kNoDesktopIntegrationVariable = "TARNWELL_NO_DESKTOP_INTEGRATION";

// The desktop entry for `executable`, and the MIME type package.
QByteArray DesktopEntry(const QString& executable);
QByteArray MimePackage();

// `argument` as one argument of a desktop entry's Exec key, escaped for the entry's file.
QString DesktopExecArgument(const QString& argument);

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
QString UserDataHome();

// False when the variable above is set, or when the program runs from an installation that
// carries its own desktop entry (<prefix>/bin/tarnwell beside
// <prefix>/share/applications/tarnwell.desktop), which a user copy would only shadow.
bool DesktopIntegrationWanted(const QString& executable);

struct DesktopIntegrationResult {
    QStringList written;    // files written (absolute paths)
    QStringList refreshed;  // cache tools started
    bool failed = false;    // something could not be written
};

// Installs the entry and the MIME type under `dataHome`, each only when it changed.
DesktopIntegrationResult InstallDesktopIntegration(const QString& dataHome,
                                                   const QString& executable);

}  // namespace tarnwell::app
