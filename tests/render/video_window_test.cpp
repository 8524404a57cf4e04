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
#include "media/video/video_decoder.h"
#include "render/cell_converter.h"
#include "render/texts.h"
#include "render/video_painter.h"
#include "render/window_test_support.h"
#include "ssf/format/codec_id.h"
#include "ssf/format/stream_types.h"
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

// Pixels of `shown` that differ from the converter's output for the tight I420 picture `i420`.
int DifferingFromConverter(const QImage& shown, const std::uint8_t* i420, int w, int h) {
    media::ColourConverter converter;
    EXPECT_EQ(converter.Allocate(w, h, 0), 1);
    const std::uint8_t* planes[3] = {i420, i420 + w * h, i420 + w * h + (w / 2) * (h / 2)};
    const std::uint8_t* bgr = converter.I420ToRgb24(w, h, planes, w, w / 2);
    if (bgr == nullptr || shown.size() != QSize(w, h)) return w * h;
    int differing = 0;
    for (int r = 0; r < h; ++r) {
        const auto* row = reinterpret_cast<const QRgb*>(shown.constScanLine(r));
        const std::uint8_t* in = bgr + static_cast<std::size_t>(h - 1 - r) * w * 3;
        for (int x = 0; x < w; ++x) {
            if (row[x] != qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x])) ++differing;
        }
    }
    return differing;
}

// The second field of a field pair: bit 4 of byte 11 of a record with a long start code.
bool SecondField(const test::FeedFrame& f) {
    return f.data.size() >= 20 && f.data[3] == 1 && (f.data[11] & 0x10) != 0;
}

// Picture `index` of a field-pair recording as a reference decoder sees it: each field's records
// decoded on their own, as `tarnwell-cli decode` decodes a stream, then woven line by line
// (line 2k from the first field's line k, 2k + 1 from the second's; chroma likewise). Tight I420.
std::vector<std::uint8_t> WovenReference(const RecordedVideo& video, int index) {
    const int w = video.width;
    const int h = video.height;
    std::vector<std::uint8_t> woven(static_cast<std::size_t>(w) * h * 3 / 2);
    const ssf::CodecId codec = ssf::VideoCodecFromGuid(video.guid);
    for (int parity = 0; parity < 2; ++parity) {
        media::VideoDecoder* decoder = media::CreateVideoDecoder(codec);
        EXPECT_NE(decoder, nullptr);
        if (decoder == nullptr) return {};
        int pictures = 0;
        bool opened = false;
        for (const auto& f : video.frames) {
            if (SecondField(f) != (parity == 1)) continue;
            const int length = static_cast<int>(f.data.size());
            if (!opened) {
                media::VideoStreamInfo info;
                opened = decoder->Open(codec, f.data.data(), length, &info) == 1;
                EXPECT_TRUE(opened);
            }
            media::VideoDecodeCall call;
            call.data = f.data.data();
            call.length = length;
            if (decoder->Decode(&call) != 1 || call.y == nullptr || pictures++ != index) continue;
            EXPECT_EQ(call.width, w);
            EXPECT_EQ(call.height, h / 2);
            const std::uint8_t* planes[3] = {call.y, call.u, call.v};
            const int pitches[3] = {call.lumaPitch, call.chromaPitch, call.chromaPitch};
            std::size_t offset = 0;
            for (int p = 0; p < 3; ++p) {
                const int pw = p == 0 ? w : w / 2;
                const int ph = p == 0 ? h : h / 2;
                for (int k = 0; k < ph / 2; ++k) {
                    std::copy_n(planes[p] + static_cast<std::ptrdiff_t>(k) * pitches[p], pw,
                                woven.begin() +
                                    static_cast<std::ptrdiff_t>(offset + (2 * k + parity) * pw));
                }
                offset += static_cast<std::size_t>(pw) * ph;
            }
        }
        EXPECT_GT(pictures, index);
        media::ReleaseVideoDecoder(decoder);
    }
    return woven;
}

TEST_F(VideoWindowTest, AFieldPairStreamIsShownAsTheWeaveOfItsTwoSeparatelyDecodedFields) {
    const RecordedVideo video =
        Generate("fields.ssf",
                 "--codec h264 --field-pair --size 704x480 --fps 10 --gop 5 "
                 "--content camera --duration-ms 600");
    ASSERT_EQ(video.guid, ssf::kGuidH264FieldPair);
    ASSERT_EQ(video.frames.size(), 12u);  // two records a picture, first field first
    for (std::size_t i = 0; i < video.frames.size(); ++i)
        ASSERT_EQ(SecondField(video.frames[i]), i % 2 == 1) << i;
    const std::vector<std::uint8_t> reference = WovenReference(video, 3);
    ASSERT_EQ(reference.size(), 704u * 480 * 3 / 2);
    // Hidden, the window copies the planes; shown, it converts from the decoder's.
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        FrameFeed feed(video.frames);
        feed.ReleaseAll();
        m_timing.clock_ms = video.frames[6].time_ms;
        auto window = MakeWindow(QSize(704, 480));
        if (shown) window->show();
        ASSERT_TRUE(window->StartDecode(test::MakeDecodeStart(video, &feed)));
        ASSERT_TRUE(Shows(*window, 3));
        EXPECT_EQ(window->PictureSize(), QSize(704, 480));
        EXPECT_FALSE(window->PictureDeinterlaced());
        EXPECT_EQ(DifferingFromConverter(window->GrabPicture(), reference.data(), 704, 480), 0);
        window->StopDecode(false);
    }
}

TEST_F(VideoWindowTest, BelowFourHundredEightyLinesAFieldPairTypeIsOneOrdinaryStream) {
    const RecordedVideo video = Generate(
        "low.ssf", "--codec h264 --field-pair --size 352x240 --fps 10 --gop 5 --duration-ms 600");
    ASSERT_EQ(video.guid, ssf::kGuidH264FieldPair);
    ASSERT_EQ(video.frames.size(), 6u);
    const std::vector<std::uint8_t> pictures = CliPictures(m_path, m_dir);
    const std::size_t pictureBytes = 352 * 240 * 3 / 2;
    ASSERT_EQ(pictures.size(), pictureBytes * 6);
    FrameFeed feed(video.frames);
    feed.ReleaseAll();
    m_timing.clock_ms = video.frames[3].time_ms;
    auto window = MakeWindow(QSize(352, 240));
    window->show();
    ASSERT_TRUE(window->StartDecode(test::MakeDecodeStart(video, &feed)));
    ASSERT_TRUE(Shows(*window, 3));
    EXPECT_EQ(window->PictureSize(), QSize(352, 240));
    EXPECT_EQ(
        DifferingFromConverter(window->GrabPicture(), pictures.data() + 3 * pictureBytes, 352, 240),
        0);
}

// A flush in the middle of a frame that comes in pieces: the pieces already taken are dropped,
// and the frame after it is decoded from its own bytes alone.
TEST_F(VideoWindowTest, AFrameCutShortByAFlushIsDroppedAndTheNextStartsClean) {
    struct Case {
        const char* codec;
        std::size_t cut;  // a frame whose successor decodes on its own
    };
    for (const Case c : {Case{"mjpeg", 2}, Case{"h264", 4}}) {
        SCOPED_TRACE(c.codec);
        const RecordedVideo video =
            Generate(std::string(c.codec) + "-cut.ssf",
                     std::string("--codec ") + c.codec +
                         " --size 176x144 --fps 10 --gop 5 --duration-ms 1000");
        ASSERT_GT(video.frames.size(), c.cut + 2);
        ASSERT_GT(video.frames[c.cut].data.size(), 128u);
        FrameFeed feed(video.frames);
        feed.SetPieceLimit(64);
        feed.CutAfterFirstPiece(c.cut);
        feed.ReleaseAll();
        m_timing.clock_ms = video.frames[c.cut + 1].time_ms;
        auto window = MakeWindow(QSize(176, 144));
        ASSERT_TRUE(window->StartDecode(test::MakeDecodeStart(video, &feed)));
        EXPECT_TRUE(Shows(*window, static_cast<int>(c.cut + 1)));
        m_timing.clock_ms = video.frames[c.cut + 2].time_ms;
        EXPECT_TRUE(Shows(*window, static_cast<int>(c.cut + 2)));
        window->StopDecode(false);
    }
}

// A shown cell converts from the decoder's planes without keeping them. A picture that stays on
// screen — held, or left when decoding stops — keeps a copy, so a changed cell is drawn from the
// picture itself, exactly; a picture only passing by is scaled from its last image until the
// next one comes.
TEST_F(VideoWindowTest, APictureThatStaysIsRedrawnExactlyAfterTheCellChanges) {
    const RecordedVideo video =
        Generate("stay.ssf", "--codec h264 --size 352x288 --fps 10 --gop 5 --duration-ms 800");
    const std::vector<std::uint8_t> pictures = CliPictures(m_path, m_dir);
    const std::size_t pictureBytes = 352 * 288 * 3 / 2;
    ASSERT_EQ(pictures.size(), pictureBytes * video.frames.size());
    // The exact cell of picture 3 at 170 x 130: the nearest-neighbour conversion.
    I420View view;
    const std::uint8_t* y = pictures.data() + 3 * pictureBytes;
    view.plane[0] = y;
    view.plane[1] = y + 352 * 288;
    view.plane[2] = y + 352 * 288 + 176 * 144;
    view.pitch[0] = 352;
    view.pitch[1] = view.pitch[2] = 176;
    view.width = 352;
    view.height = 288;
    QImage exact(170, 130, QImage::Format_RGB32);
    ASSERT_TRUE(CellConverter().Convert(view, PixelRect{0, 0, 352, 288}, exact.bits(), 170, 130,
                                        static_cast<int>(exact.bytesPerLine())));

    // kPlayOnSelected: stills are taken of the selected window while it plays.
    enum class Then { kHold, kStopKeepingThePicture, kPlayOn, kPlayOnSelected };
    for (Then then :
         {Then::kHold, Then::kStopKeepingThePicture, Then::kPlayOn, Then::kPlayOnSelected}) {
        SCOPED_TRACE(static_cast<int>(then));
        FrameFeed feed(video.frames);
        feed.ReleaseUpTo(4);
        m_timing.clock_ms = video.frames[3].time_ms;
        auto window = MakeWindow(QSize(352, 288));
        window->show();
        ASSERT_TRUE(window->StartDecode(test::MakeDecodeStart(video, &feed)));
        ASSERT_TRUE(Shows(*window, 3));
        switch (then) {
            case Then::kHold:
                // The next frame is decoded while the picture is held.
                window->HoldPicture();
                feed.ReleaseAll();
                ASSERT_TRUE(test::WaitUntil([&] { return feed.Fetched() >= 5; }));
                break;
            case Then::kStopKeepingThePicture:
                window->StopDecode(true);
                break;
            case Then::kPlayOnSelected:
                window->SetSelected(true);
                [[fallthrough]];
            case Then::kPlayOn:
                // The next picture is decoded but not yet due.
                feed.ReleaseAll();
                ASSERT_TRUE(test::WaitUntil([&] { return feed.Fetched() >= 5; }));
                break;
        }
        window->resize(170, 130);
        const QImage cell = window->GrabPicture();
        ASSERT_EQ(cell.size(), QSize(170, 130));
        EXPECT_EQ(ReadBand(cell), 3);
        // A still is the picture shown, at its own size, whenever the window has its planes.
        KeptPicture still;
        window->CopyPicture(still);
        EXPECT_NE(still.sequence, 0u);
        if (then != Then::kPlayOn) {
            EXPECT_EQ(cell, exact);
            ASSERT_TRUE(still.own);
            ASSERT_EQ(still.planes[0].size(), 352u * 288);
            EXPECT_TRUE(std::equal(still.planes[0].begin(), still.planes[0].end(), y));
        }
        window->StopDecode(false);
    }
}

}  // namespace
}  // namespace tarnwell::render
