// The search slider: its position/pixel arithmetic, and the control driven by mouse and keys as
// a user drives it.

#include "controls/search_slider.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <cstdint>
#include <vector>

#include "controls/slider_geometry.h"

namespace tarnwell::controls {
namespace {

// The cases give a SliderAxis as width, left margin, right margin, thumb extent, minimum and
// maximum. Division truncates: at 30 of 0..59 the travel is 1012 - 11 = 1001, and 1001 * 30 / 59 =
// 508, so the centre is 508 + 5 = 513. In the hour case 1001 * 3599999 exceeds 32 bits and gives
// 1000, one pixel short of the end. An axis narrower than its thumb has no travel, not a negative
// one: {6, 2, 2, 11, ...} stays at 2 + 5.
TEST(SliderGeometry, ThumbCentreAndPositionFollowTheFormulaIn64Bits) {
    const struct {
        const char* what;
        SliderAxis axis;
        std::int64_t position;
        int centre;  // l + (W - r - t - l) * (p - min) / (max - min) + t / 2
    } kCases[] = {
        {"minute scale, start", {1012, 0, 0, 11, 0, 59}, 0, 5},
        {"minute scale, end", {1012, 0, 0, 11, 0, 59}, 59, 1001 + 5},
        {"minute scale, 30", {1012, 0, 0, 11, 0, 59}, 30, 1001 * 30 / 59 + 5},
        {"margins", {300, 7, 9, 10, 0, 100}, 50, 7 + 274 * 50 / 100 + 5},
        {"an hour in ms: the product passes 2^31",
         {1012, 0, 0, 11, 0, 3600000},
         3599999,
         static_cast<int>(std::int64_t{1001} * 3599999 / 3600000) + 5},
        {"a range off zero", {1012, 0, 0, 11, 36000000, 39600000}, 37800000, 500 + 5},
        {"empty range", {1012, 0, 0, 11, 40, 40}, 40, 5},
        {"no width", {0, 0, 0, 11, 0, 59}, 30, 5},
        {"narrower than the thumb", {6, 2, 2, 11, 0, 59}, 59, 2 + 5},
        {"position beyond the range is taken at the end", {111, 0, 0, 11, 0, 10}, 99, 100 + 5},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(ThumbCentre(c.axis, c.position), c.centre) << c.what;
    }
}

TEST(SliderGeometry, PixelToPositionInvertsTheCentresAndNeverLeavesTheRange) {
    const SliderAxis kAxes[] = {
        {1012, 0, 0, 11, 0, 59},
        {1012, 3, 4, 11, 0, 3600000},
        {1695, 0, 0, 11, 0, 59},
        {300, 7, 9, 10, -50, 50},
    };
    for (const SliderAxis& axis : kAxes) {
        // Where a position is drawn reads back as a position drawn there; with at least a pixel
        // per position, as that very position.
        const std::int64_t range = axis.maximum - axis.minimum;
        // Only the second axis has fewer pixels than positions: 994 pixels of travel for 3600000
        // positions, about 3622 positions to a pixel, so the exact position can't be recovered
        // there.
        const bool pixelPerPosition = TravelPixels(axis) >= range;
        // Walks every position of a short range, but only about a thousand of a long one: 3600000
        // / 997 gives a step of 3610.
        const std::int64_t step = std::max<std::int64_t>(1, range / 997);
        for (std::int64_t p = axis.minimum; p <= axis.maximum; p += step) {
            const int centre = ThumbCentre(axis, p);
            const std::int64_t back = PositionAt(axis, centre);
            // The inverse can't simply truncate. On the first axis position 30 is drawn 508 pixels
            // into the travel, and 508 * 59 / 1001 = 29.94 has to read back as 30.
            EXPECT_EQ(ThumbCentre(axis, back), centre) << p;
            if (pixelPerPosition) {
                EXPECT_EQ(back, p);
            }
        }
        EXPECT_EQ(PositionAt(axis, -1000000), axis.minimum);
        // ClampCentre limits a pixel to the centres the thumb can reach, and the two outermost
        // centres must read as the exact ends of the range, so a drag can reach both.
        EXPECT_EQ(PositionAt(axis, ClampCentre(axis, 0)), axis.minimum);
        EXPECT_EQ(PositionAt(axis, ClampCentre(axis, 1000000)), axis.maximum);
        EXPECT_EQ(PositionAt(axis, 1000000), axis.maximum);
    }
    // Nothing to divide by: the minimum.
    EXPECT_EQ(PositionAt({0, 0, 0, 11, 5, 59}, 30), 5);
    // Here the width equals the thumb, so the travel is 0. The next case has 489 pixels of travel
    // but an empty range, so both divisors need their own guard.
    EXPECT_EQ(PositionAt({11, 0, 0, 11, 5, 59}, 30), 5);
    EXPECT_EQ(PositionAt({500, 0, 0, 11, 7, 7}, 300), 7);
}

// A 0..59 slider as the main form places it at a client width of 1252.
struct Fixture {
    // Declared before the spies because they connect to it as they are constructed. They therefore
    // also record whatever the constructor body and later calls from the test make the slider
    // emit.
    SearchSlider slider;
    QSignalSpy dragged{&slider, &SearchSlider::dragMoved};
    QSignalSpy finished{&slider, &SearchSlider::moveFinished};

    explicit Fixture(int width = 1012) {
        slider.setRange(0, 59);
        slider.resize(width, 15);
        slider.show();
    }

    // Lists the first argument of each recorded signal, oldest first. The spies are never cleared,
    // so the result covers everything since the fixture was built.
    std::vector<int> Values(const QSignalSpy& spy) const {
        std::vector<int> values;
        for (const QList<QVariant>& args : spy) values.push_back(args.at(0).toInt());
        return values;
    }
};

TEST(SearchSlider, StartsAsTheFormExpects) {
    SearchSlider slider;
    EXPECT_EQ(slider.minimum(), 0);
    EXPECT_EQ(slider.maximum(), 100);
    EXPECT_EQ(slider.value(), 0);
    // The page step is independent of the range: it is still 20 once the fixture sets 0..59, and
    // the Page Up and Page Down cases below count on it.
    EXPECT_EQ(slider.pageStep(), 20);
    EXPECT_TRUE(slider.isEnabled());
    EXPECT_EQ(slider.orientation(), Qt::Horizontal);
    EXPECT_EQ(slider.focusPolicy(), Qt::StrongFocus);
}

TEST(SearchSlider, ADragReportsEachNewPositionOnceAndFinishesOnceAtRelease) {
    Fixture f;
    const int y = 7;
    QTest::mousePress(&f.slider, Qt::LeftButton, {}, QPoint(f.slider.ThumbCentrePixel(), y));
    EXPECT_TRUE(f.slider.IsDragging());
    EXPECT_TRUE(f.dragged.isEmpty()) << "pressing on the thumb does not move it";
    // The pointer visits every pixel, and a position is about 17 pixels wide (1001 / 59), so no
    // position can be skipped.
    for (int x = 0; x <= f.slider.width(); ++x) QTest::mouseMove(&f.slider, QPoint(x, y));
    // Back and forth within one position's pixels changes nothing.
    const int atEnd = f.slider.ThumbCentrePixel();
    // The last centre is 1006, so this is pixel 1004, 999 pixels into the travel. That is position
    // 58.88, which still has to count as 59.
    QTest::mouseMove(&f.slider, QPoint(atEnd - 2, y));
    QTest::mouseMove(&f.slider, QPoint(atEnd + 2, y));
    EXPECT_TRUE(f.finished.isEmpty()) << "nothing is finished while the button is down";
    QTest::mouseRelease(&f.slider, Qt::LeftButton, {}, QPoint(atEnd, y));

    std::vector<int> expected;
    // Starts at 1 because the slider already stands at 0, and the pixels that map to 0 bring no
    // new position.
    for (int p = 1; p <= 59; ++p) expected.push_back(p);
    EXPECT_EQ(f.Values(f.dragged), expected);
    EXPECT_EQ(f.Values(f.finished), std::vector<int>{59});
    EXPECT_FALSE(f.slider.IsDragging());
    EXPECT_EQ(f.slider.value(), 59);
}

TEST(SearchSlider, AClickBesideTheThumbBringsItsCentreUnderThePointer) {
    Fixture f;
    f.slider.setValue(10);
    const int y = 7;
    // The pixel of position 40, well away from the thumb at 10.
    const SliderAxis axis{f.slider.width(), 0, 0, f.slider.ThumbExtent(), 0, 59};
    // Position 40 is drawn at 678 + 5 = 683, while the thumb at 10 has its centre at 169 + 5 =
    // 174, so the press lands on the bare channel.
    const int target = ThumbCentre(axis, 40);
    QTest::mousePress(&f.slider, Qt::LeftButton, {}, QPoint(target, y));
    EXPECT_EQ(f.slider.value(), 40);
    EXPECT_EQ(f.slider.ThumbCentrePixel(), target);
    // Grabbed at its edge, the thumb keeps that grip while the drag continues.
    QTest::mouseRelease(&f.slider, Qt::LeftButton, {}, QPoint(target, y));
    const int grip = target + f.slider.ThumbExtent() / 2;
    QTest::mousePress(&f.slider, Qt::LeftButton, {}, QPoint(grip, y));
    EXPECT_EQ(f.slider.value(), 40);
    const int further = ThumbCentre(axis, 45);
    // The pointer is offset from the wanted centre by the same distance as at the press, 5 pixels
    // for an 11 pixel thumb: 768 + 5 = 773 for position 45.
    QTest::mouseMove(&f.slider, QPoint(further + (grip - target), y));
    EXPECT_EQ(f.slider.value(), 45);
    QTest::mouseRelease(&f.slider, Qt::LeftButton, {}, QPoint(further + (grip - target), y));
    // The jump caused by the first press is reported like a drag step, and the press on the thumb
    // adds nothing. Each press and release pair therefore leaves one entry in either list.
    EXPECT_EQ(f.Values(f.dragged), (std::vector<int>{40, 45}));
    EXPECT_EQ(f.Values(f.finished), (std::vector<int>{40, 45}));
}

// Down and Page Down raise the value and Up and Page Up lower it, the reverse of a QSlider with
// default controls. A step past an end stops there: 55 + 20 gives 59. A key that can't move the
// thumb, such as Left at 0, still reports a finished move.
TEST(SearchSlider, KeysMoveByTheirStepWithinTheRangeAndFinishEachMove) {
    const struct {
        int key;
        int from;
        int to;
    } kCases[] = {
        {Qt::Key_PageDown, 55, 59}, {Qt::Key_PageDown, 10, 30}, {Qt::Key_PageUp, 10, 0},
        {Qt::Key_PageUp, 45, 25},   {Qt::Key_Home, 33, 0},      {Qt::Key_End, 3, 59},
        {Qt::Key_Right, 3, 4},      {Qt::Key_Down, 3, 4},       {Qt::Key_Left, 3, 2},
        {Qt::Key_Up, 3, 2},         {Qt::Key_Left, 0, 0},       {Qt::Key_Right, 59, 59},
    };
    for (const auto& c : kCases) {
        Fixture f;
        // Setting the value from code must not count as a finished move, since the list checked
        // below holds the key's entry alone.
        f.slider.setValue(c.from);
        QTest::keyClick(&f.slider, static_cast<Qt::Key>(c.key));
        EXPECT_EQ(f.slider.value(), c.to) << c.key << " from " << c.from;
        EXPECT_EQ(f.Values(f.finished), std::vector<int>{c.to}) << c.key << " from " << c.from;
        EXPECT_TRUE(f.dragged.isEmpty());
    }
}

// The wheel moves a sixtieth of the range per notch (at least 1) and finishes each move; parts of
// a notch add up.
TEST(SearchSlider, TheWheelMovesAndFinishesEachNotch) {
    const struct {
        int minimum, maximum, from;
        // A notch is 120. In 0..59 a sixtieth rounds down to 0, so the minimum step of 1 applies;
        // in 7000..10000 it is 3000 / 60 = 50. One event of -240 makes two steps but finishes
        // once, and the first 60 of a pair finishes nothing. A notch at the end of the range still
        // finishes, hence the second 6.
        std::vector<int> eighths;  // each wheel event's angle
        std::vector<int> finished;
    } kCases[] = {
        {0, 59, 10, {120}, {11}},
        {0, 59, 10, {-240}, {8}},
        {0, 6, 3, {120, 120, 120, 120}, {4, 5, 6, 6}},
        {7000, 10000, 9000, {120}, {9050}},
        {0, 180000, 0, {120}, {3000}},
        {0, 59, 10, {60, 60}, {11}},
    };
    for (const auto& c : kCases) {
        Fixture f;
        f.slider.setRange(c.minimum, c.maximum);
        f.slider.setValue(c.from);
        const QPointF at(100, 7);
        for (const int eighths : c.eighths) {
            QWheelEvent wheel(at, f.slider.mapToGlobal(at), QPoint(), QPoint(0, eighths),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&f.slider, &wheel);
        }
        EXPECT_EQ(f.Values(f.finished), c.finished) << c.minimum << ".." << c.maximum;
    }
}

TEST(SearchSlider, ADisabledSliderIgnoresMouseAndKeys) {
    Fixture f;
    f.slider.setValue(20);
    f.slider.setEnabled(false);
    // Pixel 900 is far from the thumb, whose centre is 344 at position 20, so an enabled slider
    // would jump on this press.
    QTest::mousePress(&f.slider, Qt::LeftButton, {}, QPoint(900, 7));
    QTest::mouseMove(&f.slider, QPoint(950, 7));
    QTest::mouseRelease(&f.slider, Qt::LeftButton, {}, QPoint(950, 7));
    QTest::keyClick(&f.slider, Qt::Key_End);
    EXPECT_EQ(f.slider.value(), 20);
    EXPECT_FALSE(f.slider.IsDragging());
    EXPECT_TRUE(f.dragged.isEmpty());
    EXPECT_TRUE(f.finished.isEmpty());
}

TEST(SearchSlider, MillisecondRangesAndDegenerateSizesStayInside) {
    const struct {
        int width;
        int minimum;
        int maximum;
    } kCases[] = {
        {1012, 0, 3600000},  // an hour-long file in ms
        {1695, 36000000, 39599999},
        {0, 0, 59},  // not laid out yet
        {5, 0, 59},  // narrower than the thumb
        {1012, 7, 7},
    };
    for (const auto& c : kCases) {
        Fixture f(c.width);
        f.slider.setRange(c.minimum, c.maximum);
        f.slider.setValue(c.maximum);
        const int end = f.slider.ThumbCentrePixel();
        EXPECT_GE(end, f.slider.ThumbExtent() / 2) << c.width;
        // At width 1012 the last centre is 1006 and the limit 1007. Below the thumb's extent, that
        // extent replaces the width: 11 - 5 = 6, with the centre at 5.
        EXPECT_LE(end, std::max(c.width, f.slider.ThumbExtent()) - f.slider.ThumbExtent() / 2)
            << c.width;
        QTest::mousePress(&f.slider, Qt::LeftButton, {}, QPoint(0, 7));
        QTest::mouseMove(&f.slider, QPoint(c.width / 2, 7));
        QTest::mouseRelease(&f.slider, Qt::LeftButton, {}, QPoint(c.width / 2, 7));
        EXPECT_GE(f.slider.value(), c.minimum);
        EXPECT_LE(f.slider.value(), c.maximum);
        // One press and release finishes one move even where the thumb has no travel or the range
        // is a single value. Setting the range and value beforehand adds no entry.
        ASSERT_EQ(f.finished.size(), 1) << c.width;
        // Past the travel's middle pixel the position is half the range, within one pixel's worth.
        if (c.width > 100 && c.maximum > c.minimum) {
            const double half = c.minimum + (c.maximum - c.minimum) / 2.0;
            const double perPixel = double(c.maximum - c.minimum) / (c.width - 11);
            // For the first case the pointer is at 506, which is 501 pixels into 1001, or about
            // 1801798. Half the range is 1800000 and the tolerance about 3597.
            EXPECT_NEAR(f.slider.value(), half, perPixel + 1) << c.width;
        }
    }
}

TEST(SearchSlider, IsAnAccessibleSliderWithANameAndItsValue) {
    Fixture f;
    f.slider.setValue(17);
    // Qt's accessibility cache owns the returned interface, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&f.slider);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Slider);
    EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty());
    ASSERT_NE(accessible->valueInterface(), nullptr);
    EXPECT_EQ(accessible->valueInterface()->currentValue().toInt(), 17);
    EXPECT_EQ(accessible->valueInterface()->maximumValue().toInt(), 59);
}

// A single colour per picture lets one sampled pixel tell which picture was painted.
QPixmap Solid(QSize size, QColor colour) {
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

TEST(SearchSlider, PaintsTheChannelAndTheThumbPictureForItsState) {
    Fixture f;
    const QColor channel(200, 0, 0), channelActive(250, 80, 80), channelOff(90, 90, 90);
    const QColor thumb(0, 200, 0), thumbActive(0, 0, 200), thumbOff(40, 40, 40);
    f.slider.SetChannelPictures(Solid({784, 15}, channel), Solid({784, 15}, channelActive),
                                Solid({784, 15}, channelOff));
    f.slider.SetThumbPictures(Solid({11, 15}, thumb), Solid({11, 15}, thumbActive),
                              Solid({11, 15}, thumbOff));
    f.slider.SetDrawInputFrame(false);
    f.slider.activateWindow();
    // A widget has keyboard focus only while its window is active, and the active channel is
    // checked further down. Activation may itself focus the slider, so the focus is cleared before
    // the normal pictures are checked.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.slider));
    f.slider.clearFocus();
    // Renders the slider afresh on each call, so the sample reflects the state at that moment. Row
    // 7 is the middle of the 15 rows.
    const auto pixel = [&](int x) { return QColor(f.slider.grab().toImage().pixel(x, 7)); };
    for (const int position : {0, 30, 59}) {
        f.slider.setValue(position);
        const int centre = f.slider.ThumbCentrePixel();
        EXPECT_EQ(pixel(centre - 5), thumb) << position;
        EXPECT_EQ(pixel(centre + 5), thumb) << position;
        // Seven pixels from the centre is just outside the 11 pixel thumb, on the side that has
        // room. At 59 the sample is pixel 999, beyond the picture's own 784, so the channel
        // picture has to fill the whole width.
        EXPECT_EQ(pixel(centre < 500 ? centre + 7 : centre - 7), channel) << position;
    }
    // Dragging shows the active thumb; the keyboard focus the active channel.
    f.slider.setValue(30);
    const int centre = f.slider.ThumbCentrePixel();
    QTest::mousePress(&f.slider, Qt::LeftButton, {}, QPoint(centre, 7));
    EXPECT_EQ(pixel(centre), thumbActive);
    // The press also gives the slider focus, as Qt::StrongFocus includes focus by click, so the
    // channel changes together with the thumb.
    EXPECT_EQ(pixel(centre + 100), channelActive);
    QTest::mouseRelease(&f.slider, Qt::LeftButton, {}, QPoint(centre, 7));
    EXPECT_EQ(pixel(centre), thumb);
    f.slider.setEnabled(false);
    EXPECT_EQ(pixel(centre), thumbOff);
    EXPECT_EQ(pixel(centre + 100), channelOff);
}

}  // namespace
}  // namespace tarnwell::controls
