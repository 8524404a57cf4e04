#pragma once
// The main form's background: the form fills its client area with the video area's colour and
// frames it with eight pieces cut from the background picture (137): the four corners, and the
// four edges repeated in strips two pixels wide (left, right: rows; top, bottom: columns), so the
// frame fits any client size. The bottom panel's top edge sits 126 pixels above the bottom.
//
// Functions over values; GUI thread only where they paint.

#include <QColor>
#include <QRect>
#include <QSize>
#include <vector>

class QPainter;
class QPixmap;

namespace tarnwell::app {

inline constexpr QColor kVideoAreaColour{26, 26, 26};

// One copy: `source` in the picture's logical pixels onto `target` in the form, same size.
struct BackgroundPiece {
    QRect source;
    QRect target;
};

// The copies that frame a client area, in drawing order (later ones cover earlier ones).
std::vector<BackgroundPiece> FormBackgroundPieces(QSize picture, QSize client);

// Fills the client area with the video area's colour and draws the frame. `picture` may carry
// a device pixel ratio (an @2x picture); its logical size is what the pieces are cut from.
void PaintFormBackground(QPainter& painter, const QPixmap& picture, QSize client);

}  // namespace tarnwell::app
