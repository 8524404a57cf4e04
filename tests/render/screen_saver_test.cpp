// The screen saver stays off while any window plays: one inhibition for the process, taken by
// the first window that starts decoding and lifted by the last one that stops, or by the
// application's exit while windows still play. The calls go to a fake bus.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <string>
#include <vector>

#include "render/screen_saver_inhibitor.h"
#include "render/window_test_support.h"

namespace tarnwell::render {
namespace {

class FakeBus : public ScreenSaverBus {
  public:
    std::optional<std::uint32_t> Inhibit(const QString& application,
                                         const QString& reason) override {
        calls.push_back("Inhibit " + application.toStdString() + " / " + reason.toStdString());
        if (!present) return std::nullopt;
        return ++lastCookie;
    }
    void UnInhibit(std::uint32_t cookie) override {
        calls.push_back("UnInhibit " + std::to_string(cookie));
    }

    bool present = true;  // false: no session bus or no service
    std::uint32_t lastCookie = 41;
    std::vector<std::string> calls;
};

class ScreenSaverTest : public VideoWindowTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(ScreenSaverInhibitor::Instance().Count(), 0);
        ScreenSaverInhibitor::Instance().SetBus(&m_bus);
        m_video = Generate("s.ssf", "--codec h264 --size 176x144 --fps 10 --duration-ms 500");
    }
    void TearDown() override { ScreenSaverInhibitor::Instance().SetBus(nullptr); }

    // A window decoding the recording from `feed`.
    std::unique_ptr<VideoWindow> Playing(FrameFeed& feed) {
        feed.ReleaseAll();
        auto window = MakeWindow(QSize(176, 144));
        EXPECT_TRUE(window->StartDecode(test::MakeDecodeStart(m_video, &feed)));
        return window;
    }

    FakeBus m_bus;
    RecordedVideo m_video;
};

using Calls = std::vector<std::string>;

TEST_F(ScreenSaverTest, OneInhibitionWhileAnyWindowPlaysLiftedByTheLastToStop) {
    for (bool present : {true, false}) {
        SCOPED_TRACE(present ? "with the service" : "without a bus");
        m_bus.present = present;
        m_bus.calls.clear();
        const std::string inhibit = "Inhibit Tarnwell / Playing video";
        FrameFeed feedA(m_video.frames), feedB(m_video.frames);
        auto a = Playing(feedA);
        auto b = Playing(feedB);
        EXPECT_EQ(m_bus.calls, Calls{inhibit});
        EXPECT_EQ(ScreenSaverInhibitor::Instance().Inhibiting(), present);
        a->StopDecode(true);
        EXPECT_EQ(m_bus.calls, Calls{inhibit});
        // A window destroyed while it plays lets go too.
        b.reset();
        const Calls lifted = present
                                 ? Calls{inhibit, "UnInhibit " + std::to_string(m_bus.lastCookie)}
                                 : Calls{inhibit};
        EXPECT_EQ(m_bus.calls, lifted);
        EXPECT_EQ(ScreenSaverInhibitor::Instance().Count(), 0);
        EXPECT_FALSE(ScreenSaverInhibitor::Instance().Inhibiting());
        // Stopping again changes nothing.
        a->StopDecode(false);
        EXPECT_EQ(m_bus.calls, lifted);
    }
}

TEST_F(ScreenSaverTest, TheApplicationsExitLiftsItWhileWindowsStillPlay) {
    FrameFeed feed(m_video.frames);
    auto window = Playing(feed);
    ASSERT_TRUE(ScreenSaverInhibitor::Instance().Inhibiting());
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_EQ(m_bus.calls, (Calls{"Inhibit Tarnwell / Playing video", "UnInhibit 42"}));
    EXPECT_FALSE(ScreenSaverInhibitor::Instance().Inhibiting());
    // The window's own stop afterwards asks nothing more of the bus.
    window->StopDecode(false);
    EXPECT_EQ(m_bus.calls.size(), 2u);
    EXPECT_EQ(ScreenSaverInhibitor::Instance().Count(), 0);
}

}  // namespace
}  // namespace tarnwell::render
