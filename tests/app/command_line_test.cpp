// The command line: what it asks to open, usage mistakes, and paths that cannot be opened.

#include "app/command_line.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tarnwell::app {
namespace {

using test::TempDir;

// Both the base folder and the expected paths go through this function, so they are compared in
// the same spelling.
QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

TEST(CommandLine, AFileIsOpenedInSingleChannelModeAndAFolderIsSearched) {
    TempDir dir;
    // One byte is no valid recording, yet the file is accepted: parsing goes by the path and what
    // it names, and leaves the contents to whoever opens it.
    dir.Write("cam01.ssf", {1});
    dir.Write("UPPER.SSF", {1});
    std::filesystem::create_directories(dir / "2024-01-02" / "sub dir");
    // Relative paths count from the folder given as second argument, not from the process's
    // working directory. The rows also show that the ending matches in upper case, that
    // "./2024-01-02/../cam01.ssf" is reduced to cam01.ssf, that a trailing slash is dropped, and
    // that "--" itself is not taken as a path.
    const struct {
        QStringList arguments;
        OpenRequest expected;
    } cases[] = {
        {{}, {}},
        {{"cam01.ssf"}, {OpenRequest::Kind::kSingleFile, Q(dir / "cam01.ssf")}},
        {{Q(dir / "UPPER.SSF")}, {OpenRequest::Kind::kSingleFile, Q(dir / "UPPER.SSF")}},
        {{"./2024-01-02/../cam01.ssf"}, {OpenRequest::Kind::kSingleFile, Q(dir / "cam01.ssf")}},
        {{"2024-01-02/sub dir/"},
         {OpenRequest::Kind::kFolderSearch, Q(dir / "2024-01-02/sub dir")}},
        {{"."}, {OpenRequest::Kind::kFolderSearch, Q(dir.Path())}},
        {{"--", "cam01.ssf"}, {OpenRequest::Kind::kSingleFile, Q(dir / "cam01.ssf")}},
    };
    for (const auto& c : cases) {
        const CommandLine parsed = ParseCommandLine(c.arguments, Q(dir.Path()));
        EXPECT_EQ(parsed.request, c.expected) << c.arguments.join(' ').toStdString();
        // A request comes with both error texts empty, so a caller can tell the outcomes apart by
        // which text is filled.
        EXPECT_EQ(parsed.usageError, "");
        EXPECT_EQ(parsed.pathProblem, "");
    }
}

TEST(CommandLine, PathsThatCannotBeOpenedAreToldAndOpenNothing) {
    TempDir dir;
    dir.Write("notes.txt", {1});
    // The missing file has the right ending, so only its absence can be the reason. /dev/null
    // exists and is absolute, so it is told without the base folder in front.
    const struct {
        QString argument;
        QString problem;
    } cases[] = {
        {"missing.ssf", Q(dir / "missing.ssf") + ": no such file or folder"},
        {"notes.txt", Q(dir / "notes.txt") + ": not a backup file (*.ssf)"},
        {"/dev/null", "/dev/null: not a backup file (*.ssf)"},
    };
    for (const auto& c : cases) {
        const CommandLine parsed = ParseCommandLine({c.argument}, Q(dir.Path()));
        EXPECT_EQ(parsed.request, OpenRequest{}) << c.argument.toStdString();
        EXPECT_EQ(parsed.pathProblem, c.problem);
        EXPECT_EQ(parsed.usageError, "");
    }
}

TEST(CommandLine, UnknownOptionsAndTwoPathsAreUsageMistakes) {
    TempDir dir;
    // None of these files exist, yet the usage mistake is what gets reported. An option is
    // recognised behind a path too, while after "--" the word "-x" counts as a path, which makes
    // two of them with "b".
    const struct {
        QStringList arguments;
        QString error;
    } cases[] = {
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
        {{"a.ssf", "-x"}, "unknown option '-x'"},
        {{"a.ssf", "b.ssf"}, "give one file or folder"},
        {{"--", "-x", "b"}, "give one file or folder"},
    };
    for (const auto& c : cases) {
        const CommandLine parsed = ParseCommandLine(c.arguments, Q(dir.Path()));
        EXPECT_EQ(parsed.usageError, c.error) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(parsed.request, OpenRequest{});
    }
}

TEST(CommandLine, HelpAndVersionAreFoundBeforeAnythingElse) {
    // The argument lists include the program's name at index 0, as main receives them. Help is
    // found behind Qt's own options and version behind a path, but after "--" the same word asks
    // for nothing.
    const struct {
        std::vector<const char*> argv;
        EarlyAction expected;
    } cases[] = {
        {{"tarnwell"}, EarlyAction::kNone},
        {{"tarnwell", "a.ssf"}, EarlyAction::kNone},
        {{"tarnwell", "--help"}, EarlyAction::kHelp},
        {{"tarnwell", "-platform", "offscreen", "-h"}, EarlyAction::kHelp},
        {{"tarnwell", "x", "--version"}, EarlyAction::kVersion},
        {{"tarnwell", "--", "--version"}, EarlyAction::kNone},
    };
    for (const auto& c : cases) {
        // The vector has no null pointer after its last entry, unlike main's argv, so the function
        // has to stop at the count.
        EXPECT_EQ(ReadEarlyAction(static_cast<int>(c.argv.size()), c.argv.data()), c.expected)
            << c.argv.back();
    }
    // The parts are joined as adjacent string literals, so TARNWELL_VERSION has to be defined as a
    // quoted string.
    EXPECT_EQ(VersionText(), "Tarnwell v" TARNWELL_VERSION "\n");
    EXPECT_TRUE(HelpText().startsWith("Usage: tarnwell [FILE.ssf | FOLDER]"));
}

TEST(CommandLine, QtsOwnOptionsAreLeftToQtBeforeTheApplicationExists) {
    // "-platform" takes the next word with it, "-style=fusion" carries its value and takes none,
    // and "-reverse" has no value. Names must match whole: "-platformx" stays, along with its "a".
    // An unknown "--x" stays as well, so that parsing can report it, and from "--" on everything
    // is kept.
    const struct {
        std::vector<const char*> argv;
        QStringList expected;
    } cases[] = {
        {{"tarnwell"}, {}},
        {{"tarnwell", "-platform", "offscreen", "a.ssf"}, {"a.ssf"}},
        {{"tarnwell", "--platform", "xcb", "-style=fusion", "-reverse", "--x"}, {"--x"}},
        {{"tarnwell", "-qwindowgeometry", "640x480", "-name", "cam", "dir"}, {"dir"}},
        {{"tarnwell", "-qmljsdebugger=port:1234", "-stylesheet", "s.qss"}, {}},
        {{"tarnwell", "-platformx", "a"}, {"-platformx", "a"}},
        {{"tarnwell", "--", "-platform", "x"}, {"--", "-platform", "x"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgramArguments(static_cast<int>(c.argv.size()), c.argv.data()), c.expected)
            << c.argv.back();
    }
}

}  // namespace
}  // namespace tarnwell::app
