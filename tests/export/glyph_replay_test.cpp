// Text replayed from tables against Qt's own drawing of it.

#include "export/overlay/glyph_replay.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <random>
#include <vector>

namespace tarnwell::avi {
namespace {

// The digits "0815" in Arial (or its stand-in) at `pixelSize`, each glyph on a whole pixel, so
// that both sizes put the same glyphs at the same places.
QGlyphRun Digits(int pixelSize) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    const QRawFont raw = QRawFont::fromFont(font);
    QGlyphRun run;
    run.setRawFont(raw);
    const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("0815"));
    QList<QPointF> positions;
    for (int i = 0; i < glyphs.size(); ++i) positions.push_back(QPointF(4 + 16 * i, 32));
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    return run;
}

// Glyphs measured for one drawing serve the next only in their own font: after the small digits,
// the large ones at the same places replay as Qt draws them, and the small ones again after those.
TEST(GlyphReplay, ReplaysEachSizeOfAFontAsQtDrawsIt) {
    constexpr int kWidth = 96, kHeight = 48;
    GlyphReplay replay;
    std::mt19937 random(5);
    for (const int pixelSize : {18, 27, 18}) {
        SCOPED_TRACE(pixelSize);
        const QGlyphRun run = Digits(pixelSize);
        ASSERT_EQ(run.glyphIndexes().size(), 4);
        // A shadow a pixel down and right, then the text, as the export draws them.
        const std::vector<GlyphDraw> draws = {{run, QPointF(1, 1), 0xFF545454},
                                              {run, QPointF(0, 0), 0xFFFFFFFF}};
        ASSERT_TRUE(replay.Prepare(draws, kWidth, kHeight));

        QImage got(kWidth, kHeight, QImage::Format_RGBX8888);
        for (int y = 0; y < kHeight; ++y) {
            std::uint8_t* px = got.scanLine(y);
            for (int x = 0; x < 4 * kWidth; ++x) px[x] = x % 4 == 3 ? 0xFF : random() & 0xFF;
        }
        QImage want = got.copy();
        {
            QPainter p(&want);
            for (const GlyphDraw& d : draws) {
                p.setPen(QColor::fromRgb(d.colour));
                p.drawGlyphRun(d.origin, d.run);
            }
        }
        ASSERT_NE(want, got) << "nothing drawn";
        replay.Apply(got.bits(), static_cast<int>(got.bytesPerLine()), 0, kHeight);
        EXPECT_EQ(got, want);
    }
}

}  // namespace
}  // namespace tarnwell::avi
