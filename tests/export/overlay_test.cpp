#include "export/overlay.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tarnwell::avi
