// Desktop integration: the entry's Exec quoting, files written only when they change, the caches
// refreshed then, silent failures, and when the program leaves it alone.

#include "app/desktop/desktop_integration.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QDir>
#include <QFileInfo>
#include <filesystem>

#include "support/cli_runner.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace tarnwell::app {
namespace {

using test::TempDir;

// Checks desktop integration from the quoting of a single argument up to whole installs into a
// temporary data folder. The install test takes its expected file contents from DesktopEntry and
// MimePackage themselves, so the text of those two is pinned separately by the tests before it.
// The last two tests set process-wide environment variables, so there the order of the calls
// decides what each check sees.
QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

TEST(DesktopIntegration, ExecArgumentsAreQuotedAndEscapedByTheEntryRules) {
    // C++ escaping lies on top of the entry's own. For x$y the file holds two backslashes before
    // the dollar: one escapes it inside the quotes, and the rule for string values doubles that
    // one. A single backslash in a path becomes four in the same way. A percent sign would start a
    // field code, so it is doubled, but it needs no quotes.
    const struct {
        const char* argument;
        const char* inFile;  // as the entry's file holds it
    } cases[] = {
        {"/usr/bin/tarnwell", "/usr/bin/tarnwell"},
        {"/home/a b/tarnwell", "\"/home/a b/tarnwell\""},
        {"/opt/x$y/tarnwell", "\"/opt/x\\\\$y/tarnwell\""},
        {"/opt/100%/tarnwell", "/opt/100%%/tarnwell"},
        {"/opt/a\\b/tarnwell", "\"/opt/a\\\\\\\\b/tarnwell\""},
        {"/opt/\"q\"/it's", "\"/opt/\\\\\"q\\\\\"/it's\""},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const QString exec = DesktopExecArgument(QString::fromUtf8(c.argument));
        EXPECT_EQ(exec, QString::fromUtf8(c.inFile)) << c.argument;
        // The whole entry stays valid for the desktop's own checker.
        const auto path = dir / "check.desktop";
        // Takes the raw argument, not exec: DesktopEntry does the quoting itself, and a quoted
        // path would be escaped twice.
        const QByteArray entry = DesktopEntry(QString::fromUtf8(c.argument));
        dir.Write("check.desktop", std::vector<std::uint8_t>(entry.begin(), entry.end()));
        // There is no skip when the validator is not installed, unlike the MIME cache check
        // further down.
        const test::CommandResult r =
            test::RunShell("desktop-file-validate " + test::ShellQuoted(path.string()), dir);
        EXPECT_EQ(r.status, 0) << c.argument << "\n" << r.out << r.err;
    }
}

TEST(DesktopIntegration, TheEntryOpensSsfFilesWithTheProgramAndOffersNoDefault) {
    const QByteArray entry = DesktopEntry("/usr/local/bin/tarnwell");
    // The line breaks on both sides make this match a whole line; without the first, "Exec=" would
    // also be found inside "TryExec=".
    EXPECT_TRUE(entry.contains("\nExec=/usr/local/bin/tarnwell %f\n"));
    EXPECT_TRUE(entry.contains("\nMimeType=application/x-tarnwell-ssf;\n"));
    EXPECT_TRUE(entry.contains("\nIcon=tarnwell\n"));
    // TryExec is a plain value, not quoted as Exec is.
    const QByteArray spaced = DesktopEntry("/opt/my tools/tarnwell");
    EXPECT_TRUE(spaced.contains("\nTryExec=/opt/my tools/tarnwell\n")) << spaced.toStdString();
    EXPECT_TRUE(spaced.contains("\nExec=\"/opt/my tools/tarnwell\" %f\n"));
    EXPECT_FALSE(spaced.contains("{"));
    const QByteArray mime = MimePackage();
    EXPECT_TRUE(mime.contains("<mime-type type=\"application/x-tarnwell-ssf\">"));
    EXPECT_TRUE(mime.contains("<glob pattern=\"*.ssf\"/>"));
}

TEST(DesktopIntegration, FilesAreWrittenOnceAndAgainOnlyWhenTheyChange) {
    TempDir dir;
    const QString home = Q(dir / "data");
    const QString mimeFile = home + "/mime/packages/tarnwell.xml";
    const QString entryFile = home + "/applications/tarnwell.desktop";

    // The data folder does not exist yet, so this call must also create the folders for both
    // files.
    const DesktopIntegrationResult first = InstallDesktopIntegration(home, "/opt/t/bin/tarnwell");
    EXPECT_FALSE(first.failed);
    // The lists are compared in order: the MIME package comes first, then the entry that refers to
    // its type.
    EXPECT_EQ(first.written, (QStringList{mimeFile, entryFile}));
    EXPECT_EQ(test::ReadText((dir / "data/applications/tarnwell.desktop")),
              DesktopEntry("/opt/t/bin/tarnwell").toStdString());
    EXPECT_EQ(test::ReadText((dir / "data/mime/packages/tarnwell.xml")),
              MimePackage().toStdString());
    // The MIME cache is rebuilt for the new type (when the desktop's tool is installed).
    if (first.refreshed.contains("update-mime-database")) {
        // The cache file may appear only after the call has returned, so it is waited for instead
        // of being checked once.
        EXPECT_TRUE(test::WaitUntil(
            [&] { return QFileInfo::exists(home + "/mime/application/x-tarnwell-ssf.xml"); }));
    }

    // Make the files look old, so a rewrite would show in their times.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(dir / "data/mime/packages/tarnwell.xml", old);
    std::filesystem::last_write_time(dir / "data/applications/tarnwell.desktop", old);

    // With the same folder and program path both files already hold the wanted bytes, and when
    // nothing is written no cache is refreshed.
    const DesktopIntegrationResult second = InstallDesktopIntegration(home, "/opt/t/bin/tarnwell");
    EXPECT_FALSE(second.failed);
    EXPECT_TRUE(second.written.isEmpty());
    EXPECT_TRUE(second.refreshed.isEmpty());
    EXPECT_EQ(std::filesystem::last_write_time(dir / "data/mime/packages/tarnwell.xml"), old);
    EXPECT_EQ(std::filesystem::last_write_time(dir / "data/applications/tarnwell.desktop"), old);

    // The program moved: only the entry changes.
    const DesktopIntegrationResult moved = InstallDesktopIntegration(home, "/usr/bin/tarnwell");
    // MimePackage takes no program path, so a move leaves its file as it was.
    EXPECT_EQ(moved.written, QStringList{entryFile});
    EXPECT_EQ(std::filesystem::last_write_time(dir / "data/mime/packages/tarnwell.xml"), old);
    EXPECT_NE(test::ReadText(dir / "data/applications/tarnwell.desktop")
                  .find("Exec=/usr/bin/tarnwell %f"),
              std::string::npos);

    // Nothing anywhere chooses a default application.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
        // The desktop keeps a user's chosen default applications in this file; the walk comes
        // after all three installs.
        EXPECT_NE(entry.path().filename(), "mimeapps.list") << entry.path();
    }
}

TEST(DesktopIntegration, FailuresAreSilent) {
    TempDir dir;
    // A plain file blocks creating folders below it even for root, which removed write permission
    // would not.
    dir.Write("data", {'x'});  // a file where the data folder should be
    const DesktopIntegrationResult blocked =
        InstallDesktopIntegration(Q(dir / "data"), "/usr/bin/tarnwell");
    EXPECT_TRUE(blocked.failed);
    EXPECT_TRUE(blocked.written.isEmpty());
    EXPECT_TRUE(blocked.refreshed.isEmpty());

    // A raw line break in the path would end the Exec line early and turn the rest into a line of
    // its own.
    const DesktopIntegrationResult lineBreak =
        InstallDesktopIntegration(Q(dir / "other"), "/opt/a\nb/tarnwell");
    EXPECT_TRUE(lineBreak.failed);
    // The path is refused before anything is created, so not even the data folder appears.
    EXPECT_FALSE(std::filesystem::exists(dir / "other"));
}

TEST(DesktopIntegration, LeftAloneWhenSwitchedOffOrInstalledWithItsOwnEntry) {
    TempDir dir;
    std::filesystem::create_directories(dir / "prefix/bin");
    std::filesystem::create_directories(dir / "prefix/share/applications");
    const QString installed = Q(dir / "prefix/bin/tarnwell");
    const QString built = Q(dir / "build/tarnwell");
    const QByteArray saved = qgetenv(kNoDesktopIntegrationVariable);

    // Cleared first, so that a value set where the tests are run cannot decide the checks below.
    qunsetenv(kNoDesktopIntegrationVariable);
    EXPECT_TRUE(DesktopIntegrationWanted(built));
    // An empty share/applications folder beside bin is not enough; the entry file itself must be
    // there.
    EXPECT_TRUE(DesktopIntegrationWanted(installed));
    // One byte will do, which shows that the entry's presence counts and not its contents.
    dir.Write("prefix/share/applications/tarnwell.desktop", {'x'});
    EXPECT_FALSE(DesktopIntegrationWanted(installed));
    EXPECT_TRUE(DesktopIntegrationWanted(built));
    // A value of "0" counts as not switched off, so merely setting the variable does not stop the
    // integration.
    qputenv(kNoDesktopIntegrationVariable, "0");
    EXPECT_TRUE(DesktopIntegrationWanted(built));
    qputenv(kNoDesktopIntegrationVariable, "1");
    EXPECT_FALSE(DesktopIntegrationWanted(built));

    qputenv(kNoDesktopIntegrationVariable, saved);
}

TEST(DesktopIntegration, TheUsersDataHomeComesFromXdgDataHomeWhenItIsAbsolute) {
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/srv/data-home");
    EXPECT_EQ(UserDataHome(), "/srv/data-home");
    // A relative value is ignored as if unset, so the result does not depend on the working
    // directory.
    qputenv("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(UserDataHome(), QDir::homePath() + "/.local/share");
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(UserDataHome(), QDir::homePath() + "/.local/share");
    qputenv("XDG_DATA_HOME", saved);
}

}  // namespace
}  // namespace tarnwell::app
