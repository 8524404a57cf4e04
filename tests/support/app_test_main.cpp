// GoogleTest main with a QApplication on the offscreen platform, for the application shell's
// tests. The user's configuration and data folders point into a fresh temporary folder first, so
// no test reads or writes the real settings, and the desktop files are never installed.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TARNWELL_NO_DESKTOP_INTEGRATION", "1");
    std::string home = (std::filesystem::temp_directory_path() / "tarnwell-home-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr) return 2;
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
