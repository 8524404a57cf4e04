#include "export/overlay/overlay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace tarnwell::avi {
namespace {

TEST(Overlay, ClockCarriesSecondsAndMinutesButNeverTheDate) {
    const AviDateTime start{2026, 12, 3, 31, 23, 59, 55, 0};
    const std::pair<std::uint32_t, const char*> cases[] = {{0, "2026/12/31 23:59:55"},
                                                           {4999, "2026/12/31 23:59:59"},
                                                           {5000, "2026/12/31 23:00:00"},
                                                           {9000, "2026/12/31 23:00:04"},
                                                           {3600000, "2026/12/31 23:59:55"}};
    for (auto [ms, text] : cases) EXPECT_EQ(ClockText(start, ms), text) << ms;
    const AviDateTime morning{2025, 1, 0, 2, 9, 5, 3, 0};
    EXPECT_EQ(ClockText(morning, 3 * 3600000 + 61000), "2025/01/02 12:06:04");
}

TEST(Overlay, SizesAndOffsetsByPictureWidth) {
    const std::tuple<int, int, int> cases[] = {
        {176, 13, 0},  {177, 15, 0},  {352, 15, 0},  {353, 17, 1},  {704, 17, 1},  {720, 17, 1},
        {1280, 20, 2}, {1360, 22, 2}, {1920, 25, 4}, {2048, 27, 4}, {2592, 30, 6}, {4096, 13, 0}};
    for (auto [w, font, offset] : cases) {
        EXPECT_EQ(OverlayFontHeight(w), font) << w;
        EXPECT_EQ(ClockOffset(w), offset) << w;
    }
}

TEST(Overlay, DrawsWhiteTextOverAShadowInTheTopLeftCornerOnly) {
    const int w = 704, h = 480;
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(w) * h * 3, 100);
    AviFrame frame;
    frame.recordingStart = {2026, 1, 0, 1, 10, 0, 0, 0};
    DrawOverlay(picture.data(), w, h, frame);
    auto at = [&](int x, int yTop) {
        return picture[(static_cast<std::size_t>(h - 1 - yTop) * w + x) * 3];
    };
    int white = 0, shadow = 0, changedOutside = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int v = at(x, y);
            const bool inClock = x < 320 && y < 40;
            if (!inClock && v != 100) ++changedOutside;
            if (inClock && v == 255) ++white;
            if (inClock && v == 0x54) ++shadow;
        }
    }
    EXPECT_GT(white, 100);
    EXPECT_GT(shadow, 100);
    EXPECT_EQ(changedOutside, 0);
    // Nothing above or left of the text's box, which starts at (6, 6) for this width.
    for (int x = 0; x < w; ++x) EXPECT_EQ(at(x, 0), 100) << x;
}

// Draws the texts of `frame` through the canvas over a fresh picture of w x h and checks every
// pixel against DrawOverlay, and whether the canvas replayed them.
void ExpectCanvasDrawsAsDrawOverlay(OverlayCanvas& canvas, int w, int h, const AviFrame& frame,
                                    bool replayed, std::mt19937& random) {
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(w) * h * 3);
    // Noise, and a band of flat grey, white and black, so that each blend meets every kind of
    // pixel.
    for (auto& b : bgr) b = static_cast<std::uint8_t>(random());
    for (int r = 0; r < 12; ++r) {
        const std::uint8_t flat = r < 4 ? 0x80 : r < 8 ? 0xFF : 0x00;
        std::memset(bgr.data() + static_cast<std::size_t>(h - 1 - (8 + r)) * w * 3, flat,
                    static_cast<std::size_t>(w) * 3);
    }
    std::vector<std::uint8_t> want = bgr;
    DrawOverlay(want.data(), w, h, frame);

    int first = 0, end = 0;
    canvas.TouchedRows(w, h, frame, first, end);
    const int regionW = canvas.RegionWidth();
    ASSERT_LT(first, end);
    auto row = [&](std::vector<std::uint8_t>& p, int top) {
        return p.data() + static_cast<std::size_t>(h - 1 - top) * w * 3;
    };
    for (int r = first; r < end; ++r) canvas.PutRow(r, row(bgr, r));
    canvas.Draw();
    EXPECT_EQ(canvas.LastDrawReplayed(), replayed);
    std::vector<std::uint8_t> got(static_cast<std::size_t>(regionW) * 3);
    for (int r = 0; r < h; ++r) {
        if (r >= first && r < end) {
            canvas.GetRow(r, got.data());
            ASSERT_EQ(std::memcmp(got.data(), row(want, r), got.size()), 0) << "row " << r;
        } else {
            ASSERT_EQ(std::memcmp(row(bgr, r), row(want, r), static_cast<std::size_t>(w) * 3), 0)
                << "row " << r << " changed outside the touched rows";
        }
    }
}

// The canvas gives every pixel DrawOverlay gives: when it paints a text with Qt (its first picture)
// and when it replays it (every later picture of that text) over pixels it has not seen.
TEST(Overlay, CanvasReplaysTextsExactlyAsDrawOverlayDrawsThem) {
    struct Case {
        const char* name;
        int width, height;
        bool title, titleAtBottom, captions;
    };
    const Case cases[] = {
        {"112x96, clock cut off by the right edge", 112, 96, false, false, false},
        {"352x288, clock and title", 352, 288, true, false, false},
        {"704x480, clock", 704, 480, false, false, false},
        {"720x576, title at the bottom and captions", 720, 576, true, true, true},
        {"1920x1080, clock", 1920, 1080, false, false, false},
    };
    std::mt19937 random(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AviFrame frame;
        frame.recordingStart = {2026, 11, 0, 11, 11, 11, 9, 0};
        frame.showTitle = c.title ? 1 : 0;
        frame.titleAtBottom = c.titleAtBottom ? 1 : 0;
        frame.title = "CAM 7 Loading Bay";
        if (c.captions) {
            frame.captions[0] = "POS 0042 COFFEE 3.10";
            frame.captions[2] = "WAVY fj/ 11:11";
        }
        OverlayCanvas canvas;
        // Three clock texts of one picture each, then one text for five pictures: a text is
        // painted by Qt on its first picture, compared on its second and replayed from its third.
        struct Picture {
            std::uint32_t time_ms;
            bool replayed;
        };
        const Picture pictures[] = {{0, false},    {1000, false}, {2000, false}, {3000, false},
                                    {3100, false}, {3200, true},  {3300, true},  {3400, true}};
        for (int picture = 0; picture < static_cast<int>(std::size(pictures)); ++picture) {
            SCOPED_TRACE(picture);
            frame.time_ms = pictures[picture].time_ms;
            ExpectCanvasDrawsAsDrawOverlay(canvas, c.width, c.height, frame,
                                           pictures[picture].replayed, random);
        }
    }
}

// One canvas going between two picture sizes whose corners are alike but whose fonts differ (20
// and 22 pixels), its measured glyphs carried from text to text: each size's texts come out
// exactly, and are replayed, back and forth.
TEST(Overlay, CanvasGoingBetweenPictureSizesDrawsEachExactly) {
    std::mt19937 random(12);
    AviFrame frame;
    frame.recordingStart = {2026, 11, 0, 11, 11, 11, 9, 0};
    OverlayCanvas canvas;
    const std::pair<int, int> sizes[] = {{1280, 720}, {1360, 768}, {1280, 720}};
    for (int s = 0; s < static_cast<int>(std::size(sizes)); ++s) {
        const auto [w, h] = sizes[s];
        // A new second with each size: painted, compared, then replayed.
        const bool replayed[] = {false, false, true, true};
        for (int k = 0; k < static_cast<int>(std::size(replayed)); ++k) {
            frame.time_ms = static_cast<std::uint32_t>(1000 * s + 100 * k);
            SCOPED_TRACE(std::to_string(w) + " wide, " + std::to_string(frame.time_ms) + " ms");
            ExpectCanvasDrawsAsDrawOverlay(canvas, w, h, frame, replayed[k], random);
        }
    }
}

}  // namespace
}  // namespace tarnwell::avi
