#pragma once
// The program's command line. `tarnwell FILE.ssf` opens the file in single-channel mode (also
// what a file manager runs for an ".ssf" file); `tarnwell FOLDER` searches the folder for
// backups; `--help` and `--version` print and exit, before any display is opened.
//
// Threads: plain functions over values; any thread.

#include <QString>
#include <QStringList>

namespace tarnwell::app {

// What the command line asks the main view to open once it is up.
struct OpenRequest {
    enum class Kind { kNone, kSingleFile, kFolderSearch };
    Kind kind = Kind::kNone;
    QString path;  // absolute and clean

    bool operator==(const OpenRequest&) const = default;
};

// --help and --version, read from the raw arguments before QApplication exists (Qt's own
// options are still among them then, and are not looked at).
enum class EarlyAction { kNone, kHelp, kVersion };
EarlyAction ReadEarlyAction(int argc, const char* const* argv);
QString HelpText();
QString VersionText();

// The program's own arguments among the raw ones: without the program name and without Qt's
// options (-platform NAME, -style=NAME, -reverse, ...; also with two dashes), which QApplication
// would take out — read before it exists, so that a usage mistake needs no display.
QStringList ProgramArguments(int argc, const char* const* argv);

// Whether Qt has a display to open: a platform named (-platform NAME, QT_QPA_PLATFORM) or an X11
// or Wayland display in the environment. Without one Qt would abort; the program says so.
bool DisplayNamed(int argc, const char* const* argv);

struct CommandLine {
    OpenRequest request;
    // A usage mistake (an unknown option, two paths): printed with the help, exit status 2.
    QString usageError;
    // A path that cannot be opened: told to the user once the window is up; the program starts
    // without opening anything.
    QString pathProblem;
};

// `arguments` without the program name and without Qt's own options (QApplication takes those
// out); relative paths are taken from `startDirectory`.
CommandLine ParseCommandLine(const QStringList& arguments, const QString& startDirectory);

}  // namespace tarnwell::app
