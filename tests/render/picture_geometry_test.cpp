// Where a picture goes in its cell and how the zoom steps: the original-ratio placement, the
// half-height formats, the zoom step table and its clamp.

#include "render/picture_geometry.h"

#include <gtest/gtest.h>

#include "render/zoom_state.h"

namespace tarnwell::render {
namespace {

TEST(PictureArea, OriginalRatioKeepsTheShownAspectWithBars) {
    struct Case {
        int cellW, cellH, picW, picH;
        PixelRect expected;
    };
    const Case cases[] = {
        // 4:3 in a wide cell: bars left and right.
        {800, 300, 704, 480, {180, 0, 440, 300}},
        // A half-height format is shown at the aspect of twice its height.
        {800, 300, 704, 240, {180, 0, 440, 300}},
        {704, 480, 704, 240, {0, 0, 704, 480}},
        // 16:9 in a 4:3 cell: bars above and below.
        {640, 480, 1920, 1080, {0, 60, 640, 360}},
        {640, 480, 1920, 540, {0, 60, 640, 360}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PictureArea(c.cellW, c.cellH, c.picW, c.picH, true), c.expected)
            << c.cellW << "x" << c.cellH << " " << c.picW << "x" << c.picH;
        EXPECT_EQ(PictureArea(c.cellW, c.cellH, c.picW, c.picH, false),
                  (PixelRect{0, 0, c.cellW, c.cellH}));
    }
}

TEST(PictureArea, HalfHeightFormatsAreExactlyTheListedOnes) {
    for (int w : {704, 720, 944, 960}) {
        for (int h : {240, 288}) EXPECT_TRUE(IsHalfHeightFormat(w, h)) << w << "x" << h;
        EXPECT_FALSE(IsHalfHeightFormat(w, 480));
    }
    EXPECT_TRUE(IsHalfHeightFormat(1280, 352));
    EXPECT_TRUE(IsHalfHeightFormat(1920, 528));
    EXPECT_TRUE(IsHalfHeightFormat(1920, 540));
    EXPECT_FALSE(IsHalfHeightFormat(1920, 1080));
    EXPECT_FALSE(IsHalfHeightFormat(352, 240));
    EXPECT_EQ(DisplayHeight(704, 240), 480);
    EXPECT_EQ(DisplayHeight(352, 240), 240);
}

// Zooms in at the picture's centre until it stops, recording each width.
std::vector<int> WidthsZoomingIn(int w, int h) {
    ZoomState zoom;
    zoom.SetPictureSize(w, h);
    std::vector<int> widths;
    while (zoom.Step(true, w / 2, h / 2)) widths.push_back(zoom.Rect().width);
    return widths;
}

TEST(ZoomState, StepTableAndClampPerPictureSize) {
    struct Case {
        int w, h, step;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {704, 480, 48, {656, 608, 560, 512, 464, 416, 368, 320, 272, 224, 176, 128}},
        {176, 144, 12, {164, 152, 140, 128, 116, 104, 92, 80, 68, 56, 44, 32}},
        // 144 a level would pass below zero at level 7; it stops above max(32, 960 / 8).
        {960, 720, 144, {816, 672, 528, 384, 240}},
        {1920, 1080, 96, {1824, 1728, 1632, 1536, 1440, 1344, 1248, 1152, 1056, 960, 864, 768}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZoomStepWidth(c.w, c.h), c.step) << c.w << "x" << c.h;
        EXPECT_EQ(WidthsZoomingIn(c.w, c.h), c.widths) << c.w << "x" << c.h;
    }
}

TEST(ZoomState, RectangleFollowsTheAspectStaysInsideAndIsAligned) {
    ZoomState zoom;
    zoom.SetPictureSize(704, 480);
    // Near the right bottom corner: the rectangle is pushed back inside.
    ASSERT_TRUE(zoom.Step(true, 700, 478));
    PixelRect r = zoom.Rect();
    EXPECT_EQ(r.width, 656);
    EXPECT_EQ(r.height, 448);  // 656 * 480 / 704 = 447.3, rounded up to even
    EXPECT_EQ(r.Right(), 704);
    EXPECT_EQ(r.Bottom(), 480);
    // Centred on an inner point: left on a multiple of 4, top on a multiple of 2.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(zoom.Step(true, 301, 203));
    r = zoom.Rect();
    EXPECT_EQ(r.width, 416);
    EXPECT_EQ(r.left % 4, 0);
    EXPECT_EQ(r.top % 2, 0);
    EXPECT_LE(std::abs(r.left + r.width / 2 - 301), 4);
    EXPECT_LE(std::abs(r.top + r.height / 2 - 203), 2);
    // Panning is clamped to the picture.
    zoom.Pan(-10000, 10000);
    EXPECT_EQ(zoom.Rect().left, 0);
    EXPECT_EQ(zoom.Rect().Bottom(), 480);
}

TEST(ZoomState, OutToLevelZeroShowsTheWholePictureAndAPictureSizeChangeResets) {
    ZoomState zoom;
    zoom.SetPictureSize(352, 288);
    EXPECT_FALSE(zoom.Step(false, 10, 10));
    ASSERT_TRUE(zoom.Step(true, 10, 10));
    ASSERT_TRUE(zoom.Step(true, 10, 10));
    ASSERT_TRUE(zoom.Step(false, 100, 100));
    EXPECT_EQ(zoom.Level(), 1);
    ASSERT_TRUE(zoom.Step(false, 100, 100));
    EXPECT_EQ(zoom.Level(), 0);
    EXPECT_EQ(zoom.Rect(), (PixelRect{0, 0, 352, 288}));
    // At the deepest level a wheel step in changes nothing.
    while (zoom.Step(true, 176, 144)) {
    }
    EXPECT_EQ(zoom.Level(), ZoomState::kMaxLevel);
    const PixelRect deepest = zoom.Rect();
    EXPECT_FALSE(zoom.Step(true, 176, 144));
    EXPECT_EQ(zoom.Rect(), deepest);
    zoom.SetPictureSize(704, 480);
    EXPECT_EQ(zoom.Level(), 0);
    EXPECT_EQ(zoom.Rect(), (PixelRect{0, 0, 704, 480}));
}

}  // namespace
}  // namespace tarnwell::render
