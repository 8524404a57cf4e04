// GoogleTest main for the Application's own tests: the program's Application on the offscreen
// platform, made in a fresh start directory (TARNWELL_TEST_START_DIR tells the tests where), with
// the user's folders pointed into it.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/application.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TARNWELL_NO_DESKTOP_INTEGRATION", "1", 1);
    std::string start = (std::filesystem::temp_directory_path() / "tarnwell-start-XXXXXX").string();
    if (mkdtemp(start.data()) == nullptr || chdir(start.c_str()) != 0) return 2;
    setenv("TARNWELL_TEST_START_DIR", start.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (start + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (start + "/data").c_str(), 1);
    int result = 0;
    {
        tarnwell::app::Application app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::error_code ec;
    std::filesystem::remove_all(start, ec);
    return result;
}
