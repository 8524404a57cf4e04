#include "app/command_line.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstring>

#include "base/texts.h"

#ifndef TARNWELL_VERSION
#error "TARNWELL_VERSION must be defined by the build"
#endif

namespace tarnwell::app {

// The first match wins: `--version -h` gives kVersion. After "--" nothing counts as an option, so
// `-- --help` gives kNone and leaves "--help" to be taken as a path.
EarlyAction ReadEarlyAction(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--") == 0) break;
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)
            return EarlyAction::kHelp;
        if (std::strcmp(arg, "--version") == 0) return EarlyAction::kVersion;
    }
    return EarlyAction::kNone;
}

QStringList ProgramArguments(int argc, const char* const* argv) {
    // Qt's options that take the next argument as their value, then those that take none.
    static const char* const kWithValue[] = {"platform",        "platformpluginpath",
                                             "platformtheme",   "plugin",
                                             "qwindowgeometry", "geometry",
                                             "qwindowtitle",    "title",
                                             "qwindowicon",     "icon",
                                             "display",         "name",
                                             "style",           "stylesheet",
                                             "session",         "visual",
                                             "ncols",           "cmap"};
    static const char* const kAlone[] = {"reverse", "testability", "widgetcount",
                                         "nograb",  "dograb",      "sync"};
    QStringList arguments;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (optionsEnded || !arg.startsWith(QLatin1Char('-'))) {
            arguments.append(arg);
            continue;
        }
        if (arg == QLatin1String("--")) optionsEnded = true;
        const QString bare = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
        const QString name = bare.section(QLatin1Char('='), 0, 0);
        bool qt = name == QLatin1String("qmljsdebugger");
        for (const char* option : kAlone) qt = qt || bare == QLatin1String(option);
        for (const char* option : kWithValue) {
            if (name != QLatin1String(option)) continue;
            qt = true;
            if (!bare.contains(QLatin1Char('=')) && i + 1 < argc) ++i;
        }
        if (!qt) arguments.append(arg);
    }
    return arguments;
}

bool DisplayNamed(int argc, const char* const* argv) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(name)) return true;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0 ||
            std::strncmp(argv[i], "-platform=", 10) == 0) {
            return true;
        }
    }
    return false;
}

QString HelpText() {
    QString text = QStringLiteral("Usage: tarnwell [FILE.ssf | FOLDER]\n\n");
    text += QCoreApplication::translate("app", kTextCommandLineDescription);
    text += QStringLiteral("\n\n  FILE.ssf | FOLDER  ");
    text += QCoreApplication::translate("app", kTextArgumentHelp);
    text += QStringLiteral(
        "\n  -h, --help         Show this help and exit.\n"
        "  --version          Show the version and exit.\n"
        "\nQt's own options (-platform, -style, ...) are accepted too.\n");
    return text;
}

QString VersionText() {
    return QStringLiteral("Tarnwell v" TARNWELL_VERSION "\n");
}

CommandLine ParseCommandLine(const QStringList& arguments, const QString& startDirectory) {
    CommandLine result;
    QStringList paths;
    bool optionsEnded = false;
    for (const QString& arg : arguments) {
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            result.usageError = QCoreApplication::translate("app", kTextUnknownOption).arg(arg);
            return result;
        } else {
            // A lone "-" lands here too, because an option needs more than one character.
            paths.append(arg);
        }
    }
    if (paths.size() > 1) {
        result.usageError = QCoreApplication::translate("app", kTextTooManyPaths);
        return result;
    }
    if (paths.isEmpty()) return result;

    // An absolute path ignores the start directory. From /home/u, "../x/a.ssf" becomes
    // "/home/x/a.ssf".
    const QFileInfo info(QDir(startDirectory), paths.first());
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    // Folders are tested first, so a folder named "old.ssf" is searched and not opened as a file.
    // For files only the part after the last dot counts, in either case: "a.b.SSF" passes.
    if (info.isDir()) {
        result.request = {OpenRequest::Kind::kFolderSearch, path};
    } else if (!info.exists()) {
        result.pathProblem = QCoreApplication::translate("app", kTextNoSuchPath).arg(path);
    } else if (!info.isFile() ||
               info.suffix().compare(QLatin1String("ssf"), Qt::CaseInsensitive) != 0) {
        result.pathProblem = QCoreApplication::translate("app", kTextNotBackupFile).arg(path);
    } else {
        result.request = {OpenRequest::Kind::kSingleFile, path};
    }
    return result;
}

}  // namespace tarnwell::app
