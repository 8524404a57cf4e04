// The tarnwell program as a user runs it: --help and --version with no display, usage mistakes,
// the window class its desktop entry names, and the desktop files a start installs — once, and
// never when switched off.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace tarnwell::test {
namespace {

// Runs the program with no display of any kind and the given environment assignments.
CommandResult RunWithoutDisplay(const std::string& env, const std::string& arguments,
                                const TempDir& dir) {
    return RunShell("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + env + " " +
                        ShellQuoted(TARNWELL_PATH) + " " + arguments,
                    dir);
}

TEST(TarnwellProgram, HelpAndVersionWorkWithoutADisplay) {
    TempDir dir;
    const CommandResult version = RunWithoutDisplay("", "--version", dir);
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, "Tarnwell v" TARNWELL_VERSION "\n");
    const CommandResult help = RunWithoutDisplay("", "-platform xcb --help", dir);
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out.rfind("Usage: tarnwell [FILE.ssf | FOLDER]", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos);
}

TEST(TarnwellProgram, AUsageMistakeExitsWithTwoNamingItInTheUsersLanguage) {
    TempDir dir;
    CommandResult r =
        RunShell("QT_QPA_PLATFORM=offscreen " + ShellQuoted(TARNWELL_PATH) + " --fullscreen", dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "tarnwell: unknown option '--fullscreen'\n"
              "Try 'tarnwell --help' for more information.\n");
    EXPECT_EQ(r.out, "");
    // Before any display is opened, yet translated.
    r = RunWithoutDisplay("LANGUAGE=ko LANG=ko_KR.UTF-8", "--fullscreen", dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("tarnwell: 알 수 없는 옵션 '--fullscreen'\n", 0), 0u) << r.err;
}

// The desktop matches a window to its entry by StartupWMClass on X11: it must be the class the
// program's window carries there.
TEST(TarnwellProgram, ItsWindowClassIsTheOneTheDesktopEntryNames) {
    TempDir dir;
    if (RunShell("command -v xvfb-run && command -v xwininfo", dir).status != 0) {
        GTEST_SKIP() << "needs xvfb-run and xwininfo";
    }
    const std::string entry =
        ReadText(std::filesystem::path(SOURCE_DIR) / "res/desktop/tarnwell.desktop.in");
    const std::size_t at = entry.find("\nStartupWMClass=");
    ASSERT_NE(at, std::string::npos);
    const std::size_t from = at + std::string("\nStartupWMClass=").size();
    const std::string wmClass = entry.substr(from, entry.find('\n', from) - from);
    // Starts the player on a virtual X display and waits (up to 30 s) for its window.
    const std::string script =
        "env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY XDG_CONFIG_HOME=\"$1\" \"$0\" & pid=$!; "
        "i=0; while [ $i -lt 300 ]; do "
        "c=$(xwininfo -root -tree | grep -o '(\"tarnwell\" \"[^\"]*\")' | head -1); "
        "[ -n \"$c\" ] && break; sleep 0.1; i=$((i + 1)); done; "
        "kill $pid; wait $pid; echo \"$c\"";
    const CommandResult r =
        RunShell("xvfb-run -a sh -c " + ShellQuoted(script) + " " + ShellQuoted(TARNWELL_PATH) +
                     " " + ShellQuoted((dir / "config").string()),
                 dir);
    EXPECT_EQ(r.out, "(\"tarnwell\" \"" + wmClass + "\")\n") << r.err;
}

// Starts the program offscreen for a few seconds (it runs until it is told to stop) with its
// own configuration and data folders; `integration` decides whether the switch-off variable is
// left out.
CommandResult StartBriefly(const TempDir& dir, bool integration) {
    std::string env =
        "QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=" + ShellQuoted((dir / "config").string()) +
        " XDG_DATA_HOME=" + ShellQuoted((dir / "data").string());
    env = integration ? "env -u TARNWELL_NO_DESKTOP_INTEGRATION " + env
                      : "env TARNWELL_NO_DESKTOP_INTEGRATION=1 " + env;
    return RunShell("cd " + ShellQuoted(dir.Path().string()) + " && " + env +
                        " timeout -s TERM 5 " + ShellQuoted(TARNWELL_PATH),
                    dir);
}

TEST(TarnwellProgram, AStartInstallsTheDesktopFilesOnceAndTheNextLeavesThemAlone) {
    TempDir dir;
    const auto entry = dir / "data/applications/tarnwell.desktop";
    const auto mime = dir / "data/mime/packages/tarnwell.xml";
    const CommandResult first = StartBriefly(dir, true);
    EXPECT_EQ(first.status, 124) << first.err;  // ran until timeout stopped it
    ASSERT_TRUE(std::filesystem::exists(entry)) << first.err;
    ASSERT_TRUE(std::filesystem::exists(mime));
    EXPECT_NE(ReadText(entry).find(std::string("Exec=") + TARNWELL_PATH + " %f"), std::string::npos)
        << ReadText(entry);
    EXPECT_NE(ReadText(dir / "config/ZEV/Tarnwell.conf").find("Use%20DDraw=0"), std::string::npos);

    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(entry, old);
    std::filesystem::last_write_time(mime, old);
    const CommandResult second = StartBriefly(dir, true);
    EXPECT_EQ(second.status, 124) << second.err;
    EXPECT_EQ(std::filesystem::last_write_time(entry), old);
    EXPECT_EQ(std::filesystem::last_write_time(mime), old);
}

TEST(TarnwellProgram, UnderTestsNoDesktopFilesAreInstalled) {
    TempDir dir;
    const CommandResult r = StartBriefly(dir, false);
    EXPECT_EQ(r.status, 124) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "config/ZEV/Tarnwell.conf")) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "data"));
}

}  // namespace
}  // namespace tarnwell::test
