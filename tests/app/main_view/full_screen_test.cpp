// Full screen on a two-screen desktop: the view covers the monitor that holds its window's centre
// and lays the windows out for that monitor's size.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <array>
#include <memory>

#include "app/main_view/main_view.h"

namespace tarnwell::app {
namespace {

// Sites with every channel closed: only the windows matter here.
class ClosedSites : public ViewSites {
  public:
    ClosedSites() {
        for (auto& window : windows) window = std::make_unique<QWidget>();
    }
    QWidget* Window(int index) override { return windows[index].get(); }
    bool IsOpen(int) const override { return false; }
    bool IsPlaying(int) const override { return false; }
    bool IsPaused(int) const override { return false; }
    bool HasAudio(int) const override { return false; }
    QSize PictureSize(int) const override { return {}; }
    QDateTime StreamStart(int) const override { return {}; }
    std::span<const std::uint8_t> MinuteMap(int) const override { return {}; }
    void PlayCommand(int, int) override {}
    void SetSpeed(int, int) override {}
    void SetVolume(int, int) override {}
    void SetHighlight(int, bool) override {}
    void SetZoom(int, bool) override {}
    bool IsZoomed(int) const override { return false; }
    void SeekTo(bool, int) override {}
    void CloseAll(bool) override {}
    void SetPosShown(int, bool, bool) override {}

    std::array<std::unique_ptr<QWidget>, kAllWindows> windows;
};

TEST(MainViewFullScreen, CoversTheMonitorThatHoldsTheWindow) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    const struct {
        QPoint at;        // the window's top-left corner on the desktop
        QRect firstCell;  // window 0 in mode 4
    } kCases[] = {
        {{100, 100}, {0, 0, 960, 540}},
        {{2000, 50}, {0, 0, 640, 512}},
        {{1500, 50}, {0, 0, 640, 512}},  // the centre is on the right-hand monitor
    };
    for (const auto& c : kCases) {
        ClosedSites sites;
        MainView view(sites);
        view.resize(1032, 776);
        view.move(c.at);
        view.show();
        view.SetFullScreenLayout(true);
        EXPECT_TRUE(view.Layout().State().fullScreen);
        EXPECT_EQ(sites.Window(0)->geometry(), c.firstCell) << c.at.x();
        EXPECT_TRUE(view.Control(kIdPlay)->isHidden());
        view.SetFullScreenLayout(false);
        EXPECT_FALSE(view.Layout().State().fullScreen);
        EXPECT_EQ(sites.Window(0)->geometry(), GridCells(VideoArea(view.size()), 4, true)[0]);
        EXPECT_FALSE(view.Control(kIdPlay)->isHidden());
    }
}

}  // namespace
}  // namespace tarnwell::app
