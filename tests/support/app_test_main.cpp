// GoogleTest main with a QApplication on the offscreen platform, for the application shell's
// tests (see app_test_run.h).

#include "app_test_run.h"

int main(int argc, char** argv) {
    return tarnwell::test::RunAppTests(argc, argv, nullptr);
}
