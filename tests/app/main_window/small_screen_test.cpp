// The player's window on a screen smaller than its usual smallest size (a 1024 x 600 netbook
// screen): the window the program makes fits the screen's work area and can stay there.
// Its own main gives the offscreen platform that one screen.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/main_window/player_window.h"
#include "base/settings/settings_store.h"
#include "support/app_test_run.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace tarnwell::app {
namespace {

TEST(SmallScreen, ThePlayerWindowFitsTheScreen) {
    test::TempDir dir;
    SettingsStore store(QString::fromStdString((dir / "t.conf").string()));
    ScriptedPrompter prompter([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
    PlayerWindow window(store, nullptr, prompter);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(area.size(), QSize(1024, 600));
    EXPECT_LE(window.minimumHeight(), area.height());
    EXPECT_LE(window.minimumWidth(), area.width());
    EXPECT_TRUE(area.contains(window.geometry()))
        << window.geometry().width() << "x" << window.geometry().height() << " at "
        << window.geometry().x() << "," << window.geometry().y();
}

}  // namespace
}  // namespace tarnwell::app

int main(int argc, char** argv) {
    return tarnwell::test::RunAppTests(argc, argv, R"({"windowFrameMargins": false, "screens": [
        {"name": "small", "x": 0, "y": 0, "width": 1024, "height": 600,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
}
