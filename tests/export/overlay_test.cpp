#include "export/overlay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>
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
        const int w = c.width, h = c.height;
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
            frame.time_ms = pictures[picture].time_ms;
            std::vector<std::uint8_t> bgr(static_cast<std::size_t>(w) * h * 3);
            // Noise, and a band of flat grey, white and black, so that each blend meets every
            // kind of pixel.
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
            EXPECT_EQ(canvas.LastDrawReplayed(), pictures[picture].replayed)
                << "picture " << picture;
            std::vector<std::uint8_t> got(static_cast<std::size_t>(regionW) * 3);
            for (int r = 0; r < h; ++r) {
                if (r >= first && r < end) {
                    canvas.GetRow(r, got.data());
                    ASSERT_EQ(std::memcmp(got.data(), row(want, r), got.size()), 0)
                        << "picture " << picture << ", row " << r;
                } else {
                    ASSERT_EQ(
                        std::memcmp(row(bgr, r), row(want, r), static_cast<std::size_t>(w) * 3), 0)
                        << "row " << r << " changed outside the touched rows";
                }
            }
        }
    }
}

}  // namespace
}  // namespace tarnwell::avi
