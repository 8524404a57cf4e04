// Captions over a cell: in a cell too narrow for the time and the resolution on one line, neither
// hides the other.
#include "render/captions.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

namespace tarnwell::render {
namespace {

QImage Paint(const QSize& size, const CaptionTexts& texts) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    QFont font;
    font.setPixelSize(12);
    CaptionFlags flags;
    flags.label = false;
    PaintCaptions(painter, QRect(QPoint(0, 0), size), font, texts, flags);
    return image;
}

// Whether `a` and `b` agree in rows [top, bottom) over columns [0, width).
bool SameArea(const QImage& a, const QImage& b, int top, int bottom, int width) {
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < width; ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
        }
    }
    return true;
}

TEST(Captions, TimeAndResolutionNeverOverlap) {
    CaptionTexts timeOnly;
    timeOnly.time = QStringLiteral("10:00:07 ( 16 Dec 2026 )");
    CaptionTexts both = timeOnly;
    both.resolution = QStringLiteral("704 x 480");
    both.deinterlaced = true;
    QFont font;
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const int timeWidth = metrics.horizontalAdvance(timeOnly.time);
    // A 16-cell window's cell, and a cell with room for both on one line.
    for (const QSize size : {QSize(199, 150), QSize(600, 300)}) {
        SCOPED_TRACE(size.width());
        const QImage withTime = Paint(size, timeOnly);
        const QImage withBoth = Paint(size, both);
        // The time's line is untouched by the resolution...
        EXPECT_TRUE(SameArea(withTime, withBoth, size.height() - metrics.height(), size.height(),
                             std::min(timeWidth + 4, size.width())));
        // ...which is still drawn.
        EXPECT_NE(withTime, withBoth);
    }
}

TEST(Captions, LaidOutOnceTheyDrawTheSamePixels) {
    QFont small;
    small.setPixelSize(12);
    QFont large;
    large.setPixelSize(17);
    CaptionFlags all;
    all.voiceMark = true;
    CaptionTexts playing;
    playing.label = QStringLiteral("[03]  ");
    playing.title = QStringLiteral("Gate");
    playing.time = QStringLiteral("10:00:07 ( 16 Dec 2026 )");
    playing.resolution = QStringLiteral("704 x 480");
    playing.deinterlaced = true;
    playing.posLines = {QStringLiteral("1 x COFFEE   2.50")};
    CaptionTexts nextSecond = playing;
    nextSecond.time = QStringLiteral("10:00:08 ( 16 Dec 2026 )");
    nextSecond.notice = QStringLiteral("[No Recorded Data]");
    CaptionTexts otherScript = nextSecond;
    otherScript.title = QStringLiteral("\u5165\u53e3 Gate \uce74\uba54\ub77c");
    otherScript.status = QStringLiteral("End of File");
    // One window's layouts through a run of paints: texts change, then the font.
    CaptionLayouts layouts;
    const struct {
        const char* name;
        const QFont& font;
        const CaptionTexts& texts;
    } paints[] = {
        {"playing", small, playing},         {"same again", small, playing},
        {"next second", small, nextSecond},  {"other script", small, otherScript},
        {"larger font", large, otherScript}, {"back to the first", small, playing},
    };
    for (const auto& p : paints) {
        SCOPED_TRACE(p.name);
        const QRect cell(0, 0, 320, 200);
        QImage direct(cell.size(), QImage::Format_RGB32);
        direct.fill(Qt::darkBlue);
        QImage cached = direct;
        {
            QPainter painter(&direct);
            PaintCaptions(painter, cell, p.font, p.texts, all);
        }
        {
            QPainter painter(&cached);
            PaintCaptions(painter, cell, p.font, p.texts, all, &layouts);
        }
        EXPECT_EQ(direct, cached);
    }
    // Many different texts: the old ones are dropped and the answers stay right.
    for (int i = 0; i < 3 * CaptionLayouts::kMaxTexts; ++i) {
        const QString text = QString::number(i);
        EXPECT_EQ(layouts.Get(small, text).advance, QFontMetrics(small).horizontalAdvance(text));
    }
}

}  // namespace
}  // namespace tarnwell::render
