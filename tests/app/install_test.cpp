// `cmake --install` into a temporary prefix lays out the programs, the desktop entry, the MIME
// type, the icons and the translations, and the installed program runs from there.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace tarnwell::test {
namespace {

namespace fs = std::filesystem;

// Runs the real install step once for the whole suite and compares the resulting tree with the
// sources and the build folder. SetUpTestSuite creates the temporary directory, runs the command
// and keeps its result in static members; the tests read that shared tree, and the last one starts
// the installed program from it. The expected desktop entry is the source template after
// ReplaceExec has filled in the program's name. Each test asserts the install status first,
// because the set-up does not check it.
std::string ReplaceExec(std::string text) {
    const std::string mark = "{EXEC}";
    // The mark must be in the text: otherwise find gives npos and replace throws
    // std::out_of_range. Just the first occurrence is replaced.
    text.replace(text.find(mark), mark.size(), "tarnwell");
    return text;
}

class Install : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir;
        // The spaces split an unquoted path into several shell words, so a missing quote in a
        // command shows up as a failure.
        s_prefix = s_dir->Path() / "prefix with space";
        s_result = new CommandResult(RunShell(ShellQuoted(CMAKE_COMMAND) + " --install " +
                                                  ShellQuoted(BUILD_DIR) + " --prefix " +
                                                  ShellQuoted(s_prefix.string()),
                                              *s_dir));
    }
    static void TearDownTestSuite() {
        delete s_result;
        delete s_dir;
    }
    static TempDir* s_dir;
    static fs::path s_prefix;
    static CommandResult* s_result;
};
TempDir* Install::s_dir = nullptr;
fs::path Install::s_prefix;
CommandResult* Install::s_result = nullptr;

TEST_F(Install, LaysOutTheProgramsAndTheDesktopFiles) {
    ASSERT_EQ(s_result->status, 0) << s_result->out << s_result->err;
    for (const char* program : {"bin/tarnwell", "bin/tarnwell-cli"}) {
        const fs::path path = s_prefix / program;
        ASSERT_TRUE(fs::is_regular_file(path)) << program;
        EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_exec, fs::perms::none);
    }
    const fs::path entry = s_prefix / "share/applications/tarnwell.desktop";
    EXPECT_EQ(ReadText(entry),
              ReplaceExec(ReadText(fs::path(SOURCE_DIR) / "res/desktop/tarnwell.desktop.in")));
    const CommandResult valid =
        RunShell("desktop-file-validate " + ShellQuoted(entry.string()), *s_dir);
    EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
    EXPECT_EQ(ReadText(s_prefix / "share/mime/packages/tarnwell.xml"),
              ReadText(fs::path(SOURCE_DIR) / "res/desktop/tarnwell-mime.xml"));
}

TEST_F(Install, PutsEachApplicationIconInItsHicolorSizeAndTheTranslationsBesideTheData) {
    ASSERT_EQ(s_result->status, 0) << s_result->err;
    const std::regex iconName("app_icon_([0-9]+)(@2x)?\\.png");
    int icons = 0;
    const fs::path pictures = fs::path(SOURCE_DIR) / "res/pictures";
    // Without the folder both counts stay 0, and the test then demands that no icon was installed.
    if (fs::exists(pictures)) {
        for (const auto& file : fs::directory_iterator(pictures)) {
            std::smatch m;
            const std::string name = file.path().filename().string();
            if (!std::regex_match(name, m, iconName)) continue;
            const std::string folder = m[1].str() + "x" + m[1].str() + (m[2].matched ? "@2" : "");
            const fs::path installed =
                s_prefix / "share/icons/hicolor" / folder / "apps/tarnwell.png";
            EXPECT_EQ(ReadAll(installed), ReadAll(file.path())) << name;
            ++icons;
        }
    }
    // Nothing else is put into the icon theme.
    int installedIcons = 0;
    if (fs::exists(s_prefix / "share/icons")) {
        for (const auto& file : fs::recursive_directory_iterator(s_prefix / "share/icons")) {
            if (file.is_regular_file()) ++installedIcons;
        }
    }
    EXPECT_EQ(installedIcons, icons);

    const fs::path translations = s_prefix / "share/tarnwell/translations";
    EXPECT_TRUE(fs::is_directory(translations));
    const fs::path built = fs::path(BUILD_DIR) / "res/translations";
    // The installed folder must exist either way; its files are compared when the build has a
    // translations folder.
    if (fs::exists(built)) {
        for (const auto& file : fs::directory_iterator(built)) {
            if (file.path().extension() != ".qm") continue;
            EXPECT_EQ(ReadAll(translations / file.path().filename()), ReadAll(file.path()))
                << file.path();
        }
    }
}

TEST_F(Install, TheInstalledProgramRunsAndLeavesTheUsersDesktopFilesAlone) {
    ASSERT_EQ(s_result->status, 0) << s_result->err;
    const std::string tarnwell = ShellQuoted((s_prefix / "bin/tarnwell").string());
    // With the display variables and the platform choice removed, --version has to answer without
    // a window system.
    const CommandResult version = RunShell(
        "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + tarnwell + " --version", *s_dir);
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, "Tarnwell v" TARNWELL_VERSION "\n");

    // Installed with its own entry, the program does not add one for the user.
    const fs::path home = s_dir->Path() / "home";
    // Both XDG folders point into the temporary directory, so what the program writes for its user
    // can be inspected there.
    const CommandResult started =
        RunShell("cd " + ShellQuoted(s_dir->Path().string()) +
                     " && env -u TARNWELL_NO_DESKTOP_INTEGRATION QT_QPA_PLATFORM=offscreen "
                     "XDG_CONFIG_HOME=" +
                     ShellQuoted((home / "config").string()) + " XDG_DATA_HOME=" +
                     ShellQuoted((home / "data").string()) + " timeout -s TERM 4 " + tarnwell,
                 *s_dir);
    // timeout returns 124 when it had to end the command itself, so tarnwell was still running
    // after four seconds and had not quit with an error.
    EXPECT_EQ(started.status, 124) << started.err;
    // The settings file shows that the program got far enough to write for its user; without it,
    // the missing data folder below would prove nothing.
    EXPECT_TRUE(fs::exists(home / "config/ZEV/Tarnwell.conf")) << started.err;
    EXPECT_FALSE(fs::exists(home / "data"));
}

}  // namespace
}  // namespace tarnwell::test
