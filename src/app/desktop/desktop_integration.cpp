#include "app/desktop/desktop_integration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include "app/desktop/desktop_templates.h"

namespace tarnwell::app {
namespace {

// Characters that make an Exec argument need quotes, by the desktop entry rules.
constexpr QLatin1StringView kReserved{" \t\n\"'\\><~|&;$*?#()`"};

// True only when the file was written. False means either that the contents already matched or
// that the write failed; only result->failed tells the two apart.
bool WriteIfChanged(const QString& path, const QByteArray& contents,
                    DesktopIntegrationResult* result) {
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == contents) return false;
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        result->failed = true;
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit, so a write that fails
    // halfway leaves the previous file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() ||
        !file.commit()) {
        result->failed = true;
        return false;
    }
    result->written.append(path);
    return true;
}

// Starts a cache tool on `folder` without waiting for it; nothing when it is not installed.
void Refresh(const QString& tool, const QString& folder, DesktopIntegrationResult* result) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) return;
    QProcess process;
    process.setProgram(program);
    process.setArguments({folder});
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (process.startDetached()) result->refreshed.append(tool);
}

}  // namespace

// Escapes in three layers whose order matters: percent signs are doubled, the argument is quoted
// if needed, and at last every backslash is doubled, including those the quoting added. So
// /opt/a$b becomes "/opt/a\$b" and then "/opt/a\\$b", quotes included. A percent sign alone asks
// for no quotes: 100% becomes 100%%.
QString DesktopExecArgument(const QString& argument) {
    QString text = argument;
    text.replace(QLatin1Char('%'), QLatin1String("%%"));
    // An empty argument must be quoted, or it would vanish from the command.
    bool quote = text.isEmpty();
    for (const QChar c : text) quote = quote || kReserved.contains(c);
    if (quote) {
        QString quoted = QStringLiteral("\"");
        for (const QChar c : text) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\')) {
                quoted += QLatin1Char('\\');
            }
            quoted += c;
        }
        text = quoted + QLatin1Char('"');
    }
    // The value is a string of the entry file, whose own escape character is the backslash.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return text;
}

QByteArray DesktopEntry(const QString& executable) {
    QString entry = QString::fromUtf8(kDesktopEntryTemplate);
    entry.replace(QLatin1String("{EXEC}"), DesktopExecArgument(executable));
    // TryExec is a plain string value: only its backslashes are escaped.
    QString tryExec = executable;
    tryExec.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    entry.replace(QLatin1String("{TRYEXEC}"), tryExec);
    return entry.toUtf8();
}

QByteArray MimePackage() {
    return QByteArray(kMimePackageText);
}

QString UserDataHome() {
    const QString fromEnvironment = qEnvironmentVariable("XDG_DATA_HOME");
    if (!fromEnvironment.isEmpty() && QDir::isAbsolutePath(fromEnvironment)) return fromEnvironment;
    return QDir::homePath() + QLatin1String("/.local/share");
}

bool DesktopIntegrationWanted(const QString& executable) {
    const QString off = qEnvironmentVariable(kNoDesktopIntegrationVariable);
    if (!off.isEmpty() && off != QLatin1String("0")) return false;
    const QDir bin = QFileInfo(executable).absoluteDir();
    // For /usr/bin/tarnwell this looks at /usr/share/applications/tarnwell.desktop.
    return !QFileInfo::exists(
        bin.filePath(QStringLiteral("../share/applications/tarnwell.desktop")));
}

DesktopIntegrationResult InstallDesktopIntegration(const QString& dataHome,
                                                   const QString& executable) {
    DesktopIntegrationResult result;
    // A path with a line break cannot be written into an entry without breaking it.
    if (dataHome.isEmpty() || executable.contains(QLatin1Char('\n')) ||
        executable.contains(QLatin1Char('\r'))) {
        result.failed = true;
        return result;
    }
    const QDir home(dataHome);
    const QString mimeFolder = home.filePath(QStringLiteral("mime"));
    const QString applications = home.filePath(QStringLiteral("applications"));
    // The two files are independent: a failure here sets `failed` but the entry below is still
    // tried. The tool gets the mime folder itself, not the packages folder inside it, because it
    // reads packages and writes its database beside them.
    if (WriteIfChanged(mimeFolder + QLatin1String("/packages/tarnwell.xml"), MimePackage(),
                       &result)) {
        Refresh(QStringLiteral("update-mime-database"), mimeFolder, &result);
    }
    if (WriteIfChanged(applications + QLatin1String("/tarnwell.desktop"), DesktopEntry(executable),
                       &result)) {
        Refresh(QStringLiteral("update-desktop-database"), applications, &result);
    }
    return result;
}

}  // namespace tarnwell::app
