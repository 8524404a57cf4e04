// The body of the GoogleTest mains with a QApplication on the offscreen platform, for the
// application shell's tests. The user's configuration and data folders point into a fresh
// temporary folder first, so no test reads or writes the real settings, and the desktop files are
// never installed. `screensJson`, when given, is the offscreen platform's screen configuration
// (its "screens" list); null: the platform's one default screen. Main thread only.

#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <string>

namespace tarnwell::test {

inline int RunAppTests(int argc, char** argv, const char* screensJson) {
    std::string home = (std::filesystem::temp_directory_path() / "tarnwell-home-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr) return 2;
    std::string platform = "offscreen";
    if (screensJson != nullptr) {
        const std::string config = home + "/screens.json";
        std::ofstream(config) << screensJson;
        platform += ":configfile=" + config;
    }
    qputenv("QT_QPA_PLATFORM", platform.c_str());
    qputenv("TARNWELL_NO_DESKTOP_INTEGRATION", "1");
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return result;
}

}  // namespace tarnwell::test
