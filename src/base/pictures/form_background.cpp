/*
 * Fits one background picture to a client area of another size by copying its corners unscaled and
 * repeating 2-pixel strips between them. FormBackgroundPieces only works out source and target
 * rectangles; PaintFormBackground draws them in list order, so later pieces cover the overlaps of
 * earlier ones.
 */
#include "base/pictures/form_background.h"

#include <QPainter>
#include <QPixmap>

namespace tarnwell::app {
namespace {

constexpr int kTopLeftWidth = 230;
constexpr int kTopHeight = 140;
constexpr int kBottomHeight = 130;
constexpr int kBottomRightWidth = 785;
constexpr int kRightWidth = 15;
constexpr int kBottomAboveEnd = 126;  // the bottom panel's top, from the client's bottom
constexpr int kStrip = 2;

}  // namespace

std::vector<BackgroundPiece> FormBackgroundPieces(QSize picture, QSize client) {
    const int bw = picture.width();
    const int bh = picture.height();
    const int w = client.width();
    // A client 768 high puts the bottom panel at 642; being 130 high it ends at 772, so its last 4
    // rows fall outside the client.
    const int bottomY = client.height() - kBottomAboveEnd;
    std::vector<BackgroundPiece> pieces;

    pieces.push_back({{0, 0, kTopLeftWidth, kTopHeight}, {0, 0, kTopLeftWidth, kTopHeight}});
    for (int y = kTopHeight; y < bottomY; y += kStrip) {
        pieces.push_back({{0, kTopHeight, kTopLeftWidth, kStrip}, {0, y, kTopLeftWidth, kStrip}});
    }
    pieces.push_back({{0, bh - kBottomHeight, kTopLeftWidth, kBottomHeight},
                      {0, bottomY, kTopLeftWidth, kBottomHeight}});
    // The strips run a few pixels past w - 15, where the top right piece begins; that piece is
    // added later and covers them.
    for (int x = kTopLeftWidth; x < w - 11; x += kStrip) {
        pieces.push_back({{kTopLeftWidth, 0, kStrip, kTopHeight}, {x, 0, kStrip, kTopHeight}});
    }
    // For w = 1024 the strips start at x 230 to 242, and the bottom right panel, drawn afterwards,
    // covers everything from 239.
    for (int x = kTopLeftWidth; x < w - 781; x += kStrip) {
        pieces.push_back({{kTopLeftWidth, bh - kBottomHeight, kStrip, kBottomHeight},
                          {x, bottomY, kStrip, kBottomHeight}});
    }
    pieces.push_back(
        {{bw - kBottomRightWidth, bh - kBottomHeight, kBottomRightWidth, kBottomHeight},
         {w - kBottomRightWidth, bottomY, kBottomRightWidth, kBottomHeight}});
    pieces.push_back({{bw - kRightWidth, 0, kRightWidth, kTopHeight},
                      {w - kRightWidth, 0, kRightWidth, kTopHeight}});
    for (int y = kTopHeight; y < bottomY; y += kStrip) {
        pieces.push_back({{bw - kRightWidth, 130, kRightWidth, kStrip},
                          {w - kRightWidth, y, kRightWidth, kStrip}});
    }
    return pieces;
}

void PaintFormBackground(QPainter& painter, const QPixmap& picture, QSize client) {
    // Filled first, because no piece covers the middle and this colour remains visible there.
    painter.fillRect(QRect(QPoint(0, 0), client), kVideoAreaColour);
    const qreal ratio = picture.devicePixelRatio();
    // The pieces are measured in logical units: a picture 2048 pixels wide at ratio 2 counts as
    // 1024. drawPixmap takes its source rectangle in real pixels, so each source is multiplied
    // back by the ratio.
    const QSize logical = (QSizeF(picture.size()) / ratio).toSize();
    for (const BackgroundPiece& piece : FormBackgroundPieces(logical, client)) {
        const QRectF source(piece.source.x() * ratio, piece.source.y() * ratio,
                            piece.source.width() * ratio, piece.source.height() * ratio);
        painter.drawPixmap(QRectF(piece.target), picture, source);
    }
}

}  // namespace tarnwell::app
