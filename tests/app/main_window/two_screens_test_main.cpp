// GoogleTest main with a QApplication on the offscreen platform given two screens side by side:
// 1920 x 1080 at (0, 0) and 1280 x 1024 at (1920, 0). Settings and data folders point into a
// fresh temporary folder, as for the other shell tests.

#include "support/app_test_run.h"

int main(int argc, char** argv) {
    return tarnwell::test::RunAppTests(argc, argv, R"({"windowFrameMargins": false, "screens": [
        {"name": "left", "x": 0, "y": 0, "width": 1920, "height": 1080,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "right", "x": 1920, "y": 0, "width": 1280, "height": 1024,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
}
