// The description of the displays, from given monitors and from the running platform.

#include "app/display_info.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

namespace tarnwell::app {
namespace {

// Builds monitor descriptions by hand and passes them to DescribeDisplays with the index of the
// primary one, then checks what ReadDisplayInfo reports for the running Qt platform. The hand-made
// cases fix the arithmetic with known numbers; the last case takes its expected values from
// QGuiApplication, so it needs a platform with at least one screen.
MonitorInfo Monitor(const char* name, QRect geometry, int depth = 24, int refresh = 60) {
    MonitorInfo m;
    m.name = name;
    m.geometry = geometry;
    m.workArea = geometry.adjusted(0, 0, 0, -40);
    m.depth_bits = depth;
    m.refreshRate_hz = refresh;
    return m;
}

TEST(DisplayInfo, TwoMonitorsMakeOneVirtualScreenAndThePrimaryGivesTheRest) {
    // The second monitor stands left of and above the primary one.
    const std::vector<MonitorInfo> monitors = {Monitor("HDMI-1", {0, 0, 1920, 1080}, 24, 60),
                                               Monitor("DP-2", {-1280, -200, 1280, 1024}, 30, 75)};
    const DisplayInfo info = DescribeDisplays(monitors, 0);
    EXPECT_EQ(info.monitorCount, 2);
    // Both corners belong to the rectangle: x from -1280 to 1919 gives the width 3200, y from -200
    // to 1079 the height 1280.
    EXPECT_EQ(info.virtualScreen, QRect(QPoint(-1280, -200), QPoint(1919, 1079)));
    EXPECT_EQ(info.virtualSize, QSize(3200, 1280));
    EXPECT_EQ(info.primarySize, QSize(1920, 1080));
    // 1920 x 1080 is 2,073,600 pixels, counted as 2; the second monitor's 1,310,720 count as 1
    // below.
    EXPECT_EQ(info.megapixels, 2);
    EXPECT_EQ(info.colourDepth_bits, 24);
    EXPECT_EQ(info.refreshRate_hz, 60);
    EXPECT_FALSE(info.sameDisplayFormat);
    ASSERT_EQ(info.monitors.size(), 2u);
    EXPECT_EQ(info.monitors[1].name, "DP-2");

    const DisplayInfo second = DescribeDisplays(monitors, 1);
    EXPECT_EQ(second.primarySize, QSize(1280, 1024));
    EXPECT_EQ(second.megapixels, 1);
    EXPECT_EQ(second.refreshRate_hz, 75);
}

TEST(DisplayInfo, SmallOrMissingScreensStillCountOneMegapixel) {
    // 307,200 pixels are less than half a megapixel, so this 1 comes from the lower bound and not
    // from rounding.
    EXPECT_EQ(DescribeDisplays({Monitor("small", {0, 0, 640, 480})}, 0).megapixels, 1);
    const DisplayInfo none = DescribeDisplays({}, -1);
    EXPECT_EQ(none.monitorCount, 0);
    EXPECT_EQ(none.megapixels, 1);
    EXPECT_TRUE(none.virtualScreen.isEmpty());
    EXPECT_TRUE(none.sameDisplayFormat);
}

TEST(DisplayInfo, TheRunningPlatformsScreensAreDescribedInQtsOrder) {
    const DisplayInfo info = ReadDisplayInfo();
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Stops the test when the counts differ, since the loop uses one index for both lists.
    ASSERT_EQ(info.monitorCount, screens.size());
    ASSERT_GE(info.monitorCount, 1);
    for (int i = 0; i < info.monitorCount; ++i) {
        EXPECT_EQ(info.monitors[static_cast<std::size_t>(i)].name, screens[i]->name());
        EXPECT_EQ(info.monitors[static_cast<std::size_t>(i)].geometry, screens[i]->geometry());
    }
    EXPECT_EQ(info.primarySize, QGuiApplication::primaryScreen()->size());
    EXPECT_EQ(info.colourDepth_bits, QGuiApplication::primaryScreen()->depth());
}

}  // namespace
}  // namespace tarnwell::app
