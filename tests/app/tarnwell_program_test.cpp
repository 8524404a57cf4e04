// The tarnwell program as a user runs it: --help and --version with no display, usage mistakes,
// and the desktop files a start installs — once, and never when switched off.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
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

TEST(TarnwellProgram, AUsageMistakeExitsWithTwoAndTheHelp) {
    TempDir dir;
    const CommandResult r =
        RunShell("QT_QPA_PLATFORM=offscreen " + ShellQuoted(TARNWELL_PATH) + " --fullscreen", dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("tarnwell: unknown option: --fullscreen"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Usage: tarnwell"), std::string::npos);
    EXPECT_EQ(r.out, "");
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

// SIGTERM, SIGINT and SIGHUP close the player as Power does: it ends by itself with status 0 and
// writes its shutdown values, also while a file with sound plays (the sound library installs no
// handler of its own that would swallow the signal).
TEST(TarnwellProgram, EndSignalsCloseThePlayerAsPowerDoes) {
    TempDir dir;
    const std::string file = SsfgenFile(SSFGEN_PATH, dir, "sound.ssf",
                                        "--size 176x120 --duration-ms 60000 --audio ulaw");
    for (const char* signal : {"TERM", "INT", "HUP"}) {
        SCOPED_TRACE(signal);
        const std::string config = (dir / (std::string("config-") + signal)).string();
        const std::string conf = config + "/ZEV/Tarnwell.conf";
        // Started in the background; once it has written its settings file at start and the
        // sound has had the chance to start, it gets the signal; then it has 30 s to end.
        const std::string script =
            "env QT_QPA_PLATFORM=offscreen TARNWELL_NO_DESKTOP_INTEGRATION=1 XDG_CONFIG_HOME=" +
            ShellQuoted(config) + " " + ShellQuoted(TARNWELL_PATH) + " " + ShellQuoted(file) +
            " 2>" + ShellQuoted(config + ".err") + " & pid=$!; " + "for i in $(seq 300); do [ -f " +
            ShellQuoted(conf) + " ] && break; sleep 0.1; done; " +
            "for i in $(seq 100); do grep -q 'Audio Decode' " + ShellQuoted(config + ".err") +
            " 2>/dev/null && break; sleep 0.1; done; " + "kill -" + signal +
            " $pid; for i in $(seq 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done; " +
            "if kill -0 $pid 2>/dev/null; then kill -KILL $pid; echo still running; fi; " +
            "wait $pid; echo status $?";
        const CommandResult r = RunShell(script, dir);
        EXPECT_NE(r.out.find("status 0"), std::string::npos) << r.out << r.err;
        EXPECT_EQ(r.out.find("still running"), std::string::npos) << r.out;
        std::ifstream written(conf);
        const std::string text((std::istreambuf_iterator<char>(written)),
                               std::istreambuf_iterator<char>());
        // A file opens in the single-channel mode, whose screen mode is 1.
        EXPECT_NE(text.find("ScreenMode=1"), std::string::npos) << text;
        EXPECT_NE(text.find("RealTime=1"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace tarnwell::test
