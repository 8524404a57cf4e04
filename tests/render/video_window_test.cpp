// The video window with its decode thread, fed the frames of generated backups by a stand-in
// site (FrameFeed) and paced by a channel clock the test moves by hand. The pictures carry their
// frame number as a band of 16 black or white cells along the bottom, read back from the cell.

#include "render/video_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <fstream>
#include <iterator>

#include "media/colour/colour_converter.h"
#include "render/texts.h"
#include "render/window_test_support.h"
#include "support/cli_runner.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace tarnwell::render {
namespace {

using test::FrameFeed;
using test::RecordedVideo;

TEST_F(VideoWindowTest, ShowsThePictureDueOnTheClockAndEveryPictureInTurnAtOneTimesSpeed) {
    struct Case {
        const char* codec;
        const char* extra;
    };
    const Case cases[] = {
        {"h264", ""},
        {"h264", "--bframes 2"},  // held-back pictures leave in display order
        {"mpeg4", ""},
        {"mjpeg", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.codec) + " " + c.extra);
        const RecordedVideo video =
            Generate(std::string(c.codec) + ".ssf", std::string("--codec ") + c.codec +
                                                        " --size 176x144 --fps 10 --gop 5 "
                                                        "--duration-ms 1500 " +
                                                        c.extra);
        ASSERT_GE(video.frames.size(), 12u);
        const std::vector<std::uint32_t> times = PictureTimes(video);
        FrameFeed feed(video.frames);
        feed.ReleaseAll();
        m_timing.clock_ms = 0;
        auto window = MakeWindow(QSize(176, 144));
        ASSERT_TRUE(window->StartDecode(test::MakeDecodeStart(video, &feed)));
        ASSERT_TRUE(Shows(*window, 0));
        // A clock 9 ms short of a picture's time already shows it; one more ms short does not.
        m_timing.clock_ms = times[1] - 10;
        QCoreApplication::processEvents();
        QThread::msleep(60);
        EXPECT_EQ(ReadBand(window->GrabPicture()), 0);
        // Each step of the clock by one frame time brings the next picture, none skipped.
        for (std::uint32_t clock = times[1] - 9; clock <= 1000; clock += 100) {
            m_timing.clock_ms = clock;
            ASSERT_TRUE(Shows(*window, DueIndex(times, clock))) << "clock " << clock;
        }
        const WindowMetricsSnapshot metrics = window->Metrics();
        EXPECT_EQ(metrics.delivered, 11u);
        window->StopDecode(false);
        EXPECT_FALSE(window->HasPicture());
    }
}

// The pictures `tarnwell-cli decode --yuv` writes for the file (tight I420 each).
std::vector<std::uint8_t> CliPictures(const std::string& ssf, const test::TempDir& dir) {
    const std::string yuv = (dir / "pictures.yuv").string();
    const auto r = test::RunTool(
        CLI_PATH, "decode " + test::ShellQuoted(ssf) + " --yuv " + test::ShellQuoted(yuv), dir);
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream in(yuv, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST_F(VideoWindowTest, OneToOnePixelsAreTheConvertersOutputOfTheDecodedPicture) {
    const RecordedVideo video =
        Generate("one.ssf", "--codec h264 --size 352x288 --fps 10 --gop 5 --duration-ms 800");
    const std::vector<std::uint8_t> pictures = CliPictures(m_path, m_dir);
    const std::size_t pictureBytes = 352 * 288 * 3 / 2;
    ASSERT_EQ(pictures.size(), pictureBytes * video.frames.size());

    FrameFeed feed(video.frames);
    feed.ReleaseAll();
    m_timing.clock_ms = video.frames[3].time_ms;
    auto window = MakeWindow(QSize(352, 288));
    ASSERT_TRUE(window->StartDecode(test::MakeDecodeStart(video, &feed)));
    ASSERT_TRUE(Shows(*window, 3));
    const QImage shown = window->GrabPicture();
    ASSERT_EQ(shown.size(), QSize(352, 288));

    media::ColourConverter converter;
    ASSERT_EQ(converter.Allocate(352, 288, 0), 1);
    const std::uint8_t* y = pictures.data() + 3 * pictureBytes;
    const std::uint8_t* planes[3] = {y, y + 352 * 288, y + 352 * 288 + 176 * 144};
    const std::uint8_t* bgr = converter.I420ToRgb24(352, 288, planes, 352, 176);
    ASSERT_NE(bgr, nullptr);
    int differing = 0;
    for (int r = 0; r < 288; ++r) {
        const auto* row = reinterpret_cast<const QRgb*>(shown.constScanLine(r));
        const std::uint8_t* in = bgr + static_cast<std::size_t>(287 - r) * 352 * 3;
        for (int x = 0; x < 352; ++x) {
            if (row[x] != qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x])) ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace tarnwell::render
