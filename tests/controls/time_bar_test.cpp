// The time bar: its cells against a generated recording index, the colours, the scales, and the
// strip left as the background when there is nothing to show.

#include "controls/time_bar.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <random>
#include <vector>

#include "base/pictures/form_background.h"
#include "base/pictures/pictures.h"
#include "ssf/search/recording_index.h"
#include "ssfgen/backup_set.h"
#include "support/temp_dir.h"

namespace tarnwell::controls {
namespace {

// The strip runs from pixel 234 to 18 pixels short of the client's right edge, so it is 252
// narrower than the client. A width of 1252 leaves 1000 = 60 * 16 + 40: twenty cells of 16 pixels,
// then forty of 17. With 1440 cells the first 440 are zero pixels wide, yet they are still
// returned, so an index always matches its minute.
TEST(TimeBar, CellsSplitTheStripWithTheWiderCellsLast) {
    const struct {
        int width;
        int count;
        int narrow;      // pixels of the first cells
        int widerCount;  // the last cells one pixel wider
    } kCases[] = {
        {1252, 60, 16, 40},  // 1000 pixels
        {1032, 60, 13, 0},   // 780
        {1920, 60, 27, 48},  // 1668
        {1232, 60, 16, 20},  // 980 = 60 x 16 + 20
        {1252, 1440, 0, 1000}, {1252, 7, 142, 6},
    };
    for (const auto& c : kCases) {
        const int height = 768;
        const std::vector<QRect> cells = TimeBarCells({c.width, height}, c.count);
        ASSERT_EQ(static_cast<int>(cells.size()), c.count) << c.width;
        int x = 234;
        for (int k = 0; k < c.count; ++k) {
            const bool wider = k >= c.count - c.widerCount;
            EXPECT_EQ(cells[k], QRect(x, height - 93, c.narrow + (wider ? 1 : 0), 5))
                << c.width << " cell " << k;
            // Advancing by the returned width makes a gap or overlap between neighbours fail at
            // the next cell, and the total is checked against the right edge after the loop.
            x += cells[k].width();
        }
        EXPECT_EQ(x, c.width - 18) << c.width;
    }
    EXPECT_TRUE(TimeBarCells({1252, 768}, 0).empty());
    // 200 - 252 is negative, which must give no cells rather than cells of negative width.
    EXPECT_TRUE(TimeBarCells({200, 768}, 60).empty()) << "no strip left";
}

TEST(TimeBar, MinuteColoursFollowTheKindOfRecording) {
    // No recording has no colour at all, which is what leaves the background visible in the
    // drawing tests.
    EXPECT_FALSE(MinuteColour(0).has_value());
    const struct {
        std::uint8_t value;
        QColor colour;
    } kCases[] = {
        {1, {250, 200, 0}}, {2, {0, 128, 0}}, {3, {200, 90, 0}}, {4, {255, 0, 0}},
        {5, {80, 238, 92}}, {6, {0, 0, 255}}, {7, {0, 0, 255}},  {255, {0, 0, 255}},
    };
    for (const auto& c : kCases) EXPECT_EQ(MinuteColour(c.value), c.colour) << int(c.value);
}

// Paints the form background alone, the reference for pixels the time bar must leave untouched.
// The 32 bit format lets pixels be compared directly with QColor::rgb().
QImage Form(QSize client, const QPixmap& background) {
    QImage image(client, QImage::Format_RGB32);
    QPainter painter(&image);
    app::PaintFormBackground(painter, background, client);
    return image;
}

TEST(TimeBar, CellsShowTheMinutesOfAGeneratedRecordingIndex) {
    test::TempDir dir;
    const std::filesystem::path folder = dir / "20261216";
    std::filesystem::create_directories(folder);
    // Channel 2 records every kind over hours 9 to 11, with gaps; channel 0 only at 10:00.
    std::vector<std::vector<std::uint8_t>> minutes(4, std::vector<std::uint8_t>(1440, 0));
    // The fixed seed produces the same minutes on every run. The remainder by 8 yields kinds 0 to
    // 7, where 0 makes the gaps.
    std::mt19937 random(16);
    for (int m = 9 * 60; m < 12 * 60; ++m) minutes[2][m] = static_cast<std::uint8_t>(random() % 8);
    minutes[0][600] = 1;
    ssfgen::WriteRecordingIndex(folder, minutes);
    ssf::RecordingIndex table;
    ASSERT_TRUE(ssf::ReadRecordingIndex(folder, ssf::FolderNumber(folder), table));
    // A reference into the table, which therefore has to outlive the drawing below.
    const auto& map = table.channels[2].minutes;

    const QPixmap background = app::LoadPictureById(app::kFormBackgroundId);
    // The sizes cover an uneven split of the strip (1252 and 1920) and an even one of 13 pixels
    // per cell (1032).
    for (const QSize client : {QSize(1252, 768), QSize(1920, 1080), QSize(1032, 776)}) {
        const QImage plain = Form(client, background);
        QImage image = plain;
        {
            // The inner scope ends the painter before the image's pixels are read.
            QPainter painter(&image);
            DrawTimeBar(painter, {client, &background, QStringLiteral("16/12/26 10:00"), QFont(),
                                  HourScale(10), map});
        }
        const std::vector<QRect> cells = TimeBarCells(client, 60);
        for (int k = 0; k < 60; ++k) {
            // The scale starts at 10:00, so cell k stands for minute 600 + k of the day.
            const std::uint8_t value = map[10 * 60 + k];
            const std::optional<QColor> colour = MinuteColour(value);
            for (int y = cells[k].top(); y <= cells[k].bottom(); ++y) {
                for (int x = cells[k].left(); x <= cells[k].right(); ++x) {
                    const QRgb want = colour ? colour->rgb() : plain.pixel(x, y);
                    ASSERT_EQ(image.pixel(x, y), want)
                        << client.width() << ": minute " << k << " value " << int(value) << " at "
                        << x << "," << y;
                }
            }
        }
        // Just outside the strip: the background.
        const int y = client.height() - 91;
        // Pixel 233 is the last before the strip and width - 18 the first after it. The row,
        // height - 91, is the middle of the five that the cells occupy.
        EXPECT_EQ(image.pixel(233, y), plain.pixel(233, y));
        EXPECT_EQ(image.pixel(client.width() - 18, y), plain.pixel(client.width() - 18, y));
    }
}

TEST(TimeBar, WithoutAChannelOrIndexTheStripIsTheBackground) {
    const QPixmap background = app::LoadPictureById(app::kFormBackgroundId);
    const QSize client(1252, 768);
    const QImage plain = Form(client, background);
    // Every minute has a kind with a colour, red, so anything drawn without a scale would show up
    // against the background.
    const std::vector<std::uint8_t> everyMinute(1440, 4);
    const struct {
        const char* what;
        std::optional<TimeBarScale> scale;
        std::span<const std::uint8_t> minutes;
    } kCases[] = {
        {"no channel open", std::nullopt, everyMinute},
        {"no recording index", HourScale(10), {}},
    };
    for (const auto& c : kCases) {
        QImage image = plain;
        {
            QPainter painter(&image);
            DrawTimeBar(painter, {client, &background, QString(), QFont(), c.scale, c.minutes});
        }
        for (const QRect& cell : TimeBarCells(client, 60)) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                ASSERT_EQ(image.pixel(x, cell.center().y()), plain.pixel(x, cell.center().y()))
                    << c.what << " at " << x;
            }
        }
    }
}

TEST(TimeBar, ScalesCoverTheHourOrTheFileAndStopAtTheDaysEnd) {
    const TimeBarScale hour = HourScale(14);
    EXPECT_EQ(hour.startMinute, 14 * 60);
    EXPECT_EQ(hour.endMinute, 14 * 60 + 59);
    EXPECT_EQ(hour.MinuteCount(), 60);
    EXPECT_EQ(hour.startLabel, "00 Min.");
    EXPECT_EQ(hour.endLabel, "59 Min.");
    EXPECT_EQ(HourScale(23).endMinute, 1439);

    const QLocale c(QLocale::C);
    // Seconds are dropped for the minutes but kept in the label: 23:40:05 starts at minute 1420.
    const TimeBarScale file = FileScale(QTime(23, 40, 5), QTime(23, 59, 59), c);
    EXPECT_EQ(file.startMinute, 23 * 60 + 40);
    EXPECT_EQ(file.endMinute, 1439);
    EXPECT_EQ(file.startLabel, c.toString(QTime(23, 40, 5), QLocale::ShortFormat));
    // The scale shrinks to the single minute 630 instead of getting a negative count.
    const TimeBarScale backwards = FileScale(QTime(10, 30), QTime(10, 0), c);
    EXPECT_EQ(backwards.endMinute, backwards.startMinute) << "an end before the start";

    // A scale past the day's end never reads beyond minute 1439.
    const std::vector<std::uint8_t> day(1440, 2);
    TimeBarScale late;
    late.startMinute = 1430;
    late.endMinute = 1500;
    const QPixmap background = app::LoadPictureById(app::kFormBackgroundId);
    QImage image(1252, 768, QImage::Format_RGB32);
    QPainter painter(&image);
    DrawTimeBar(painter, {image.size(), &background, QString(), QFont(), late, day});
    // Ends painting explicitly, because this painter is still in scope when the image is read.
    painter.end();
    // Only minutes 1430 to 1439 exist, so the strip is expected to be split into 10 cells of 100
    // pixels, not the 71 the scale asks for. With 71, this pixel would belong to a minute past the
    // day's end and have no colour.
    const std::vector<QRect> cells = TimeBarCells(image.size(), 10);
    EXPECT_EQ(image.pixel(cells.back().center()), QColor(0, 128, 0).rgb());
}

}  // namespace
}  // namespace tarnwell::controls
