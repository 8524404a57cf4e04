// GoogleTest main with a QApplication on the offscreen platform given two screens side by side:
// 1920 x 1080 at (0, 0) and 1280 x 1024 at (1920, 0). Settings and data folders point into a
// fresh temporary folder, as for the other shell tests.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    std::string home = (std::filesystem::temp_directory_path() / "tarnwell-home-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr) return 2;
    const std::string config = home + "/screens.json";
    std::ofstream(config) << R"({"windowFrameMargins": false, "screens": [
        {"name": "left", "x": 0, "y": 0, "width": 1920, "height": 1080,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "right", "x": 1920, "y": 0, "width": 1280, "height": 1024,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    const std::string platform = "offscreen:configfile=" + config;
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
