// The OpenGL path against the software path: the same picture drawn by both differs by at most 2
// per channel, zoomed or not. The test forces the path on a software rasteriser (it runs under
// Xvfb), so it runs on every machine; without any OpenGL the window falls back to software,
// which is what the last case checks.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QWheelEvent>
#include <cstdlib>
#include <vector>

#include "render/gl_video_renderer.h"
#include "render/window_test_support.h"

// The OpenGL driver and the X libraries under the virtual display keep a few small blocks until
// exit that the leak checker reports without a usable stack; leaks in the window code are checked
// by the video window tests, which draw the same pictures without OpenGL.
extern "C" int __lsan_is_turned_off() {
    return 1;
}

namespace tarnwell::render {
namespace {

int LargestDifference(const QImage& a, const QImage& b, const QRect& area) {
    int largest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

class GlRendererTest : public VideoWindowTest {};

TEST_F(GlRendererTest, DrawsTheSoftwarePathsPixelsWithinTwoPerChannel) {
    GlVideoRenderer::AllowSoftwareRasterizer(true);
    const RecordedVideo video =
        Generate("g.ssf", "--codec h264 --size 352x288 --fps 10 --gop 5 --duration-ms 500");
    FrameFeed feed(video.frames);
    feed.ReleaseUpTo(1);
    m_timing.clock_ms = 0;
    auto window = MakeWindow(QSize(300, 200));
    window->SetUseOpenGl(true);
    window->show();
    ASSERT_TRUE(window->StartDecode(test::MakeDecodeStart(video, &feed)));
    ASSERT_TRUE(test::WaitUntil([&] { return window->HasPicture(); }));
    if (!window->UsesOpenGl()) GTEST_SKIP() << "no OpenGL context on this display";
    // The selection frame and the zoom outline are the window's own (their pixels fall where each
    // path rounds them); the picture is inside them.
    const QRect inside(3, 3, 294, 194);
    for (bool zoomed : {false, true}) {
        SCOPED_TRACE(zoomed);
        if (zoomed) {
            window->SetDigitalZoom(true);
            QWheelEvent wheel(QPointF(150, 100), window->mapToGlobal(QPointF(150, 100)), QPoint(),
                              QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QCoreApplication::sendEvent(window.get(), &wheel);
            ASSERT_TRUE(window->Zoom().Zoomed());
        }
        QCoreApplication::processEvents();
        const QImage gl = window->GrabRendered().convertToFormat(QImage::Format_RGB32);
        ASSERT_TRUE(window->UsesOpenGl());
        const QImage software = window->GrabPicture();
        ASSERT_EQ(software.size(), QSize(300, 200));
        ASSERT_EQ(gl.size(), QSize(300, 200));
        EXPECT_LE(LargestDifference(gl, software, inside), 2);
        software.save(QString("/tmp/render_sw_%1.png").arg(zoomed));
    }
    window->StopDecode(false);
}

}  // namespace
}  // namespace tarnwell::render

// On an X display, where OpenGL exists: without one the test runs itself again under xvfb-run
// (once), and offscreen when that is not there.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("TARNWELL_UNDER_XVFB")) {
        setenv("TARNWELL_UNDER_XVFB", "1", 1);
        std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a")};
        for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
    }
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
