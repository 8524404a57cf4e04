/*
 * Draws the catalogue's pictures from code, with QPainter on QImage, and builds the resource list
 * that names them. PaintPicture picks a painter by the kind of the spec; that painter makes an
 * image of the spec's size times the scale and scales its QPainter, so the shapes below are laid
 * out in unscaled units and scale 2 gives finer detail, not bigger pixels. Only buttons and
 * sliders look at the state. The small helpers set pen and brush on the painter they are given and
 * leave them set, so code after a helper call must choose its own again.
 */
#include "picture_painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace tarnwell::pictures {
namespace {

using app::PictureKind;
using app::PictureSpec;
using app::PictureState;

// The look every picture shares: dark slate panels, light glyphs, one blue accent.
const QColor kVideo(26, 26, 26);
const QColor kPanelTop(54, 58, 67);
const QColor kPanelBottom(33, 36, 42);
const QColor kPanelLeft(46, 50, 58);
const QColor kPanelRight(38, 41, 48);
// Serves as the dark outline of plates, grooves and thumbs as well as the dividing lines of the
// form background, so a change here shows in many pictures.
const QColor kEdgeDark(13, 14, 17);
const QColor kEdgeLight(86, 93, 106);
const QColor kWell(18, 20, 24);
const QColor kWellLow(27, 30, 35);
const QColor kAccent(64, 156, 255);
// Used for the power glyph and also for the cross on the muted speaker.
const QColor kPower(236, 96, 84);

// Pressed and active share one light blue. The disabled grey must stay different from the other
// results, because GlyphPrint recognises a disabled button by comparing its colour with this one.
QColor GlyphColour(PictureState state) {
    switch (state) {
        case PictureState::kHover:
            return QColor(255, 255, 255);
        case PictureState::kPressed:
        case PictureState::kActive:
            return QColor(128, 196, 255);
        case PictureState::kDisabled:
            return QColor(104, 108, 116);
        case PictureState::kNormal:
            break;
    }
    return QColor(222, 228, 236);
}

QImage Transparent(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so without this fill random pixels would show
    // around the shapes.
    image.fill(Qt::transparent);
    return image;
}

void Prepare(QPainter& p, int scale) {
    p.setRenderHint(QPainter::Antialiasing, true);
    // From here on one unit is one pixel of the scale 1 picture; with scale 2 a line of width 1
    // covers two real pixels.
    p.scale(scale, scale);
}

QPen Stroke(const QColor& colour, qreal width) {
    QPen pen(colour, width);
    // Round caps reach half the pen width beyond the end points, so glyph lines come out a little
    // longer than their coordinates say.
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// ---- Button plates ------------------------------------------------------------------------

void Plate(QPainter& p, const QRectF& box, PictureState state, bool round) {
    // These starting colours are the normal look; the switch below replaces them for the other
    // states, and kNormal just leaves them alone.
    QColor top(76, 82, 94), bottom(40, 44, 52), border = kEdgeDark;
    switch (state) {
        case PictureState::kHover:
            top = QColor(98, 106, 122);
            bottom = QColor(52, 58, 70);
            break;
        case PictureState::kPressed:
        case PictureState::kActive:
            // Darker at the top than at the bottom, the reverse of the raised plate, so the button
            // looks pushed in.
            top = QColor(26, 30, 37);
            bottom = QColor(52, 58, 70);
            border = QColor(40, 110, 190);
            break;
        case PictureState::kDisabled:
            top = QColor(52, 55, 61);
            bottom = QColor(44, 47, 52);
            border = QColor(30, 32, 36);
            break;
        case PictureState::kNormal:
            break;
    }
    // A pen of width 1 is centred on the outline. Moved in by half a unit, it covers whole pixels
    // and stays inside the picture: a box 26 wide gives an outline from 0.5 to 25.5 and ink from 0
    // to 26.
    const QRectF r = box.adjusted(0.5, 0.5, -0.5, -0.5);
    // Corners of a square plate are capped at 4 and shrink on low buttons: a box 22 high gives
    // min(4, 21 / 4) = 4, one 10 high gives 9 / 4 = 2.25.
    const qreal radius = round ? r.width() / 2 : std::min<qreal>(4.0, r.height() / 4);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    if (round) {
        p.drawEllipse(r);
    } else {
        p.drawRoundedRect(r, radius, radius);
    }
    if (state == PictureState::kNormal || state == PictureState::kHover) {
        // A thin light line inside the top edge: the plate stands out of the panel.
        p.setPen(QPen(QColor(255, 255, 255, 46), 1));
        p.setBrush(Qt::NoBrush);
        const QRectF inner = r.adjusted(1, 1, -1, -1);
        if (round) {
            // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three
            // o'clock, so this runs from 30 to 150 degrees, over the top of the circle.
            p.drawArc(inner, 30 * 16, 120 * 16);
        } else {
            // Shortened by the corner radius at both ends, so the light line does not run out over
            // the rounded corners.
            p.drawLine(QPointF(inner.left() + radius, inner.top()),
                       QPointF(inner.right() - radius, inner.top()));
        }
    }
}

// ---- Glyphs, drawn in the button's own coordinates -----------------------------------------

using Glyph = std::function<void(QPainter&, QRectF, QColor)>;

// Fills the shape without an outline, so the three corners are its exact extent.
void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c, const QColor& colour) {
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
}

void Bar(QPainter& p, const QRectF& r, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The corner radius is a third of the shorter side: a bar of 2.4 by 10 gets corners of 0.8.
    p.drawRoundedRect(r, std::min(r.width(), r.height()) / 3, std::min(r.width(), r.height()) / 3);
}

void Magnifier(QPainter& p, QPointF centre, qreal radius, const QColor& c, qreal width) {
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(c, width));
    p.drawEllipse(centre, radius, radius);
    // On the diagonal, 0.72 of the radius on each axis is about 1.02 radii from the centre, so the
    // handle starts right at the rim. It ends at 2.05 times that, about 2.09 radii out.
    const qreal d = radius * 0.72;
    p.setPen(Stroke(c, width * 1.5));
    p.drawLine(centre + QPointF(d, d), centre + QPointF(d * 2.05, d * 2.05));
}

void GlyphConnect(QPainter& p, QRectF b, QColor c) {
    // The glyph is designed on a grid 26 units wide, and s turns grid units into button units.
    // Only the width of the box is used, and the coordinates count from the origin, so the box has
    // to start at (0, 0), as the one from PaintButton does. The other glyphs that work with such
    // an s follow the same rule with their own grid width.
    const qreal s = b.width() / 26.0;
    QPainterPath folder;
    folder.moveTo(5 * s, 19 * s);
    folder.lineTo(5 * s, 8 * s);
    folder.lineTo(9.5 * s, 8 * s);
    folder.lineTo(11 * s, 10 * s);
    folder.lineTo(18 * s, 10 * s);
    folder.lineTo(18 * s, 12.5 * s);
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(c, 1.4 * s));
    p.drawPath(folder);
    // The folder is left open at its lower right: this edge stops at x = 12 and the right side at
    // y = 12.5, which makes room for the magnifier, whose ring starts at 12.6 on both axes.
    p.drawLine(QPointF(5 * s, 19 * s), QPointF(12 * s, 19 * s));
    Magnifier(p, QPointF(16 * s, 16 * s), 3.4 * s, c, 1.4 * s);
}

void GlyphRefresh(QPainter& p, QRectF b, QColor c) {
    const QPointF centre = b.center();
    const qreal r = b.width() * 0.25;
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(c, b.width() / 15.0));
    // Starts at 100 degrees and turns 290 counter-clockwise, ending at 390, which is 30 degrees.
    // The gap of 70 degrees between 30 and 100 is where the arrow head goes.
    p.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 100 * 16, 290 * 16);
    // The arrow head at the arc's start, pointing along the turn.
    const qreal a = 100 * M_PI / 180;
    // The sine is subtracted because y grows downwards here while the arc's angles run
    // counter-clockwise. The angle must match the start angle of the arc above, or the head comes
    // off its line.
    const QPointF tip(centre.x() + r * std::cos(a), centre.y() - r * std::sin(a));
    const qreal h = b.width() * 0.13;
    Triangle(p, tip + QPointF(-h * 1.1, 0), tip + QPointF(h * 0.4, -h), tip + QPointF(h * 0.4, h),
             c);
}

void GlyphGrid(QPainter& p, QRectF b, QColor c, int cells) {
    // Whole-pixel cells, so the grid stays sharp at its own size.
    const int gap = cells == 2 ? 2 : 1;
    // Leaves 6 units free above and below, up to a block of 16. The height has to suit the number
    // of cells: with four cells a box needs at least 19, as 18 gives a span of 6 and a cell of (6
    // - 3) / 4 = 0.
    const int span = std::min(16, static_cast<int>(b.height()) - 12);
    const int cell = (span - gap * (cells - 1)) / cells;
    // Integer division may have dropped a remainder, so the true side is worked out again before
    // centring. For three cells in a span of 16, a cell is (16 - 2) / 3 = 4 and the side 3 * 4 + 2
    // = 14.
    const int side = cells * cell + gap * (cells - 1);
    // An odd side would put the edge on a half pixel: with the centre at 19 and a side of 15, 11.5
    // is rounded to 12.
    const qreal left = std::round(b.center().x() - side / 2.0);
    const qreal top = std::round(b.center().y() - side / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (int row = 0; row < cells; ++row) {
        for (int col = 0; col < cells; ++col) {
            p.drawRect(QRectF(left + col * (cell + gap), top + row * (cell + gap), cell, cell));
        }
    }
}

void GlyphZoom(QPainter& p, QRectF b, QColor c) {
    const qreal s = b.width() / 38.0;
    const QPointF centre(16 * s, 16 * s);
    // Magnifier leaves its thicker handle pen set, which is why the plus sign needs a new pen
    // below.
    Magnifier(p, centre, 8 * s, c, 2.2 * s);
    p.setPen(Stroke(c, 2 * s));
    p.drawLine(centre + QPointF(-4 * s, 0), centre + QPointF(4 * s, 0));
    p.drawLine(centre + QPointF(0, -4 * s), centre + QPointF(0, 4 * s));
}

// A glyph gets no button state, only its colour, so the ready light is left out when the colour
// equals the disabled one.
void GlyphPrint(QPainter& p, QRectF b, QColor c) {
    const qreal s = b.width() / 38.0;
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(c, 1.8 * s));
    p.drawRect(QRectF(13 * s, 8 * s, 12 * s, 7 * s));                        // paper in
    p.drawRoundedRect(QRectF(8 * s, 15 * s, 22 * s, 10 * s), 2 * s, 2 * s);  // body
    p.setBrush(c);
    // Filled and drawn after the body, so that the sheet, from y = 22 to 30, covers the body's
    // lower edge at 25 and seems to come out of it.
    p.drawRect(QRectF(13 * s, 22 * s, 12 * s, 8 * s));  // paper out
    // The ready light, lit unless the button is disabled.
    if (c != GlyphColour(PictureState::kDisabled)) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(64, 200, 120));
        p.drawEllipse(QPointF(26.5 * s, 18.5 * s), 1.2 * s, 1.2 * s);
    }
}

void GlyphSaveImage(QPainter& p, QRectF b, QColor c) {
    const qreal s = b.width() / 38.0;
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(c, 1.8 * s));
    QPainterPath body;
    body.addRoundedRect(QRectF(7 * s, 13 * s, 24 * s, 15 * s), 2.5 * s, 2.5 * s);
    p.drawPath(body);
    // These three lines form the raised part on the top of the camera. It needs no lower line,
    // since the body's edge at y = 13 closes it.
    p.drawLine(QPointF(14 * s, 13 * s), QPointF(16 * s, 10 * s));
    p.drawLine(QPointF(16 * s, 10 * s), QPointF(22 * s, 10 * s));
    p.drawLine(QPointF(22 * s, 10 * s), QPointF(24 * s, 13 * s));
    p.drawEllipse(QPointF(19 * s, 20.5 * s), 4.5 * s, 4.5 * s);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(19 * s, 20.5 * s), 1.8 * s, 1.8 * s);
}

void GlyphAviConvert(QPainter& p, QRectF b, QColor c) {
    const qreal s = b.width() / 38.0;
    // A film strip with sprocket holes, and an arrow out of it.
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(c, 1.6 * s));
    p.drawRect(QRectF(7 * s, 9 * s, 15 * s, 20 * s));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The holes start at y = 11, 15.6, 20.2 and 24.8; the last ends at 27.2, inside the frame that
    // ends at 29.
    for (int i = 0; i < 4; ++i) {
        p.drawRect(QRectF(8.6 * s, (11 + i * 4.6) * s, 2 * s, 2.4 * s));
        p.drawRect(QRectF(18.4 * s, (11 + i * 4.6) * s, 2 * s, 2.4 * s));
    }
    p.setPen(Stroke(c, 2 * s));
    // The shaft runs one unit into the head, which starts at x = 28, so the head painted over it
    // hides the round cap.
    p.drawLine(QPointF(24 * s, 19 * s), QPointF(29 * s, 19 * s));
    Triangle(p, QPointF(33 * s, 19 * s), QPointF(28 * s, 14.5 * s), QPointF(28 * s, 23.5 * s), c);
}

void GlyphWatermark(QPainter& p, QRectF b, QColor c) {
    const qreal s = b.width() / 38.0;
    QPainterPath shield;
    shield.moveTo(19 * s, 7 * s);
    shield.lineTo(29 * s, 11 * s);
    // The two curves mirror each other about x = 19: control points at 29 and 25 on the right
    // match 9 and 13 on the left. Change them in pairs to keep the shield even.
    shield.cubicTo(29 * s, 21 * s, 25 * s, 27 * s, 19 * s, 31 * s);
    shield.cubicTo(13 * s, 27 * s, 9 * s, 21 * s, 9 * s, 11 * s);
    shield.closeSubpath();
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(c, 1.8 * s));
    p.drawPath(shield);
    QPainterPath tick;
    tick.moveTo(14.5 * s, 19 * s);
    tick.lineTo(18 * s, 22.5 * s);
    tick.lineTo(24 * s, 15 * s);
    p.setPen(Stroke(c, 2.2 * s));
    p.drawPath(tick);
}

void GlyphOption(QPainter& p, QRectF b, QColor c) {
    const QPointF centre = b.center();
    const qreal s = b.width() / 20.0;
    QPainterPath gear;
    const int teeth = 8;
    // Sixteen steps of 22.5 degrees alternate between the tip of a tooth at radius 6.2 and the gap
    // between teeth at 4.6. Each step adds two points, a and z, that form one flat edge.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal angle = i * M_PI / teeth;
        const qreal r = (i % 2 == 0 ? 6.2 : 4.6) * s;
        // About 10.2 degrees, a little under half a step. Neighbouring edges thus stay about 2
        // degrees apart, and the lines that join them become the slightly sloping sides of the
        // teeth.
        const qreal half = M_PI / teeth / 2.2;
        const QPointF a(centre.x() + r * std::cos(angle - half),
                        centre.y() + r * std::sin(angle - half));
        const QPointF z(centre.x() + r * std::cos(angle + half),
                        centre.y() + r * std::sin(angle + half));
        if (i == 0) {
            gear.moveTo(a);
        } else {
            gear.lineTo(a);
        }
        gear.lineTo(z);
    }
    gear.closeSubpath();
    gear.addEllipse(centre, 2 * s, 2 * s);
    // With the odd-even rule the inner circle, which lies inside the gear's outline, becomes a
    // hole that shows the plate.
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(gear);
}

void GlyphAbout(QPainter& p, QRectF b, QColor c) {
    const qreal s = b.width() / 20.0;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(10 * s, 5.6 * s), 1.4 * s, 1.4 * s);
    p.drawRoundedRect(QRectF(8.8 * s, 8.4 * s, 2.4 * s, 7.4 * s), 1 * s, 1 * s);
}

void GlyphMinimize(QPainter& p, QRectF b, QColor c) {
    const qreal s = b.width() / 20.0;
    Bar(p, QRectF(5 * s, 13 * s, 10 * s, 2 * s), c);
}

void GlyphMaximize(QPainter& p, QRectF b, QColor c) {
    const qreal s = b.width() / 20.0;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c, 1.5 * s));
    p.drawRect(QRectF(5.5 * s, 5.5 * s, 9 * s, 9 * s));
    p.setPen(QPen(c, 2.5 * s));
    // A thicker line over the top edge, from y = 4.75 to 7.25 in grid units, stands for the
    // window's title bar.
    p.drawLine(QPointF(5.5 * s, 6 * s), QPointF(14.5 * s, 6 * s));
}

void GlyphRestore(QPainter& p, QRectF b, QColor c) {
    const qreal s = b.width() / 20.0;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c, 1.3 * s));
    // Only the top and right edges of the rear window are drawn; the rest would lie behind the
    // front window, and an unfilled rectangle would let it show through.
    p.drawLine(QPointF(8 * s, 4.5 * s), QPointF(15.5 * s, 4.5 * s));
    p.drawLine(QPointF(15.5 * s, 4.5 * s), QPointF(15.5 * s, 12 * s));
    p.drawRect(QRectF(4.5 * s, 8 * s, 8 * s, 8 * s));
}

void GlyphPower(QPainter& p, QRectF b, QColor c) {
    const QPointF centre = b.center() + QPointF(0, b.height() * 0.03);
    const qreal r = b.width() * 0.27;
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(c, b.width() / 11.0));
    // Runs from 125 degrees through 290 to 415, which is 55, so the gap of 70 degrees is centred
    // on the top, where the upright line passes through it.
    p.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 125 * 16, 290 * 16);
    p.drawLine(QPointF(centre.x(), centre.y() - r * 1.25),
               QPointF(centre.x(), centre.y() - r * 0.15));
}

void GlyphBackStep(QPainter& p, QRectF b, QColor c) {
    const qreal s = b.width() / 26.0;
    Bar(p, QRectF(7.5 * s, 8 * s, 2.4 * s, 10 * s), c);
    Triangle(p, QPointF(10.5 * s, 13 * s), QPointF(18.5 * s, 8 * s), QPointF(18.5 * s, 18 * s), c);
}

void GlyphBackPlay(QPainter& p, QRectF b, QColor c) {
    const qreal s = b.width() / 26.0;
    Triangle(p, QPointF(8 * s, 13 * s), QPointF(18 * s, 7.5 * s), QPointF(18 * s, 18.5 * s), c);
}

void GlyphForwStep(QPainter& p, QRectF b, QColor c) {
    const qreal s = b.width() / 26.0;
    Triangle(p, QPointF(15.5 * s, 13 * s), QPointF(7.5 * s, 8 * s), QPointF(7.5 * s, 18 * s), c);
    Bar(p, QRectF(16.1 * s, 8 * s, 2.4 * s, 10 * s), c);
}

void GlyphPause(QPainter& p, QRectF b, QColor c) {
    const qreal s = b.width() / 34.0;
    // The two bars together span 11.5 to 22.5 across and 10 to 24 down, centred on 17, the middle
    // of the round plate.
    Bar(p, QRectF(11.5 * s, 10 * s, 4 * s, 14 * s), c);
    Bar(p, QRectF(18.5 * s, 10 * s, 4 * s, 14 * s), c);
}

void GlyphPlay(QPainter& p, QRectF b, QColor c) {
    const qreal s = b.width() / 34.0;
    // The triangle reaches further right than left of the middle on purpose: its centre of mass is
    // at x = (24.5 + 12.5 + 12.5) / 3 = 16.5, close to the plate's centre at 17, so it looks
    // centred.
    Triangle(p, QPointF(24.5 * s, 17 * s), QPointF(12.5 * s, 9.5 * s), QPointF(12.5 * s, 24.5 * s),
             c);
}

void Speaker(QPainter& p, qreal s, const QColor& c) {
    QPainterPath speaker;
    // The outline is symmetrical about y = 11, and the sound waves and the cross in GlyphMute are
    // centred on the same height.
    speaker.moveTo(4 * s, 8.5 * s);
    speaker.lineTo(7 * s, 8.5 * s);
    speaker.lineTo(11 * s, 5 * s);
    speaker.lineTo(11 * s, 17 * s);
    speaker.lineTo(7 * s, 13.5 * s);
    speaker.lineTo(4 * s, 13.5 * s);
    speaker.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(speaker);
}

// The Mute button: a speaker sounding; pressed (muted), the speaker struck through.
void GlyphMute(QPainter& p, QRectF b, QColor c, bool muted) {
    const qreal s = b.width() / 22.0;
    Speaker(p, s, c);
    p.setBrush(Qt::NoBrush);
    if (muted) {
        // The cross keeps its own red whatever colour the caller passes; only the speaker follows
        // the state.
        p.setPen(Stroke(kPower, 1.6 * s));
        p.drawLine(QPointF(13 * s, 8 * s), QPointF(18 * s, 14 * s));
        p.drawLine(QPointF(18 * s, 8 * s), QPointF(13 * s, 14 * s));
    } else {
        p.setPen(Stroke(c, 1.3 * s));
        // Both arcs open 50 degrees above and below three o'clock. Their rectangles end at x = 15
        // and x = 18, so the waves lie one outside the other.
        p.drawArc(QRectF(8 * s, 7 * s, 7 * s, 8 * s), -50 * 16, 100 * 16);
        p.drawArc(QRectF(7 * s, 4.5 * s, 11 * s, 13 * s), -50 * 16, 100 * 16);
    }
}

// Draws the plate first and the glyph on top, chosen by the name in the spec. The names compared
// here must match those in the catalogue exactly.
QImage PaintButton(const PictureSpec& spec, PictureState state, int scale) {
    QImage image = Transparent(spec.width * scale, spec.height * scale);
    QPainter p(&image);
    Prepare(p, scale);
    const QRectF box(0, 0, spec.width, spec.height);
    const std::string name(spec.name);
    const bool round = name == "play" || name == "pause";
    Plate(p, box, state, round);
    QColor colour = GlyphColour(state);
    // A disabled power button keeps the grey, so that it still reads as out of use.
    if (name == "power" && state != PictureState::kDisabled) colour = kPower;
    // Set after the plate is drawn, so only the glyph moves down and right by half a unit, one
    // real pixel at scale 2.
    if (state == PictureState::kPressed) p.translate(0.5, 0.5);

    // Built once, on the first call, and reused for later buttons. A new glyph of the common form
    // needs only an entry here; one that depends on more than box and colour needs a branch below.
    static const std::map<std::string, Glyph> glyphs = {
        {"connect", GlyphConnect},
        {"refresh", GlyphRefresh},
        {"mode1", [](QPainter& q, QRectF b, QColor c) { GlyphGrid(q, b, c, 1); }},
        {"mode4", [](QPainter& q, QRectF b, QColor c) { GlyphGrid(q, b, c, 2); }},
        {"mode9", [](QPainter& q, QRectF b, QColor c) { GlyphGrid(q, b, c, 3); }},
        {"mode16", [](QPainter& q, QRectF b, QColor c) { GlyphGrid(q, b, c, 4); }},
        {"zoom", GlyphZoom},
        {"print", GlyphPrint},
        {"save_image", GlyphSaveImage},
        {"avi_convert", GlyphAviConvert},
        {"watermark", GlyphWatermark},
        {"option", GlyphOption},
        {"about", GlyphAbout},
        {"minimize", GlyphMinimize},
        {"maximize", GlyphMaximize},
        {"restore", GlyphRestore},
        {"power", GlyphPower},
        {"back_step", GlyphBackStep},
        {"back_play", GlyphBackPlay},
        {"forw_step", GlyphForwStep},
        {"pause", GlyphPause},
        {"play", GlyphPlay},
    };
    if (name == "mute") {
        // Handled outside the map because the drawing depends on the state itself, while the
        // functions in the map receive only a colour.
        GlyphMute(p, box, colour, state == PictureState::kPressed);
    } else if (name == "single_ch" || name == "multi_ch") {
        // The form writes the button's text in the middle; a small mark at the left end tells
        // one channel from many.
        GlyphGrid(p, QRectF(1, 0, 20, 22), colour, name == "single_ch" ? 1 : 2);
    } else if (auto it = glyphs.find(name); it != glyphs.end()) {
        // A name that is not in the map gets no glyph and no error: the picture is then the bare
        // plate.
        it->second(p, box, colour);
    }
    return image;
}

// ---- Sliders ------------------------------------------------------------------------------

void Groove(QPainter& p, const QRectF& r, PictureState state) {
    const bool disabled = state == PictureState::kDisabled;
    // Dark at the top and lighter below, so that the groove looks cut into the panel.
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, disabled ? QColor(30, 32, 36) : kWell);
    fill.setColorAt(1, disabled ? QColor(40, 42, 46) : QColor(40, 44, 52));
    p.setBrush(fill);
    // Active differs from normal only in this accent outline; the fill stays the same.
    p.setPen(QPen(
        state == PictureState::kActive ? kAccent : (disabled ? QColor(50, 52, 57) : kEdgeDark), 1));
    // Half the height as corner radius turns the ends into half circles.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

void Thumb(QPainter& p, const QRectF& box, PictureState state) {
    // The look for normal, and also for hover and pressed, which get no colours of their own here.
    QColor top(214, 220, 230), bottom(140, 148, 162);
    if (state == PictureState::kActive) {
        top = QColor(150, 205, 255);
        bottom = QColor(40, 120, 220);
    } else if (state == PictureState::kDisabled) {
        top = QColor(92, 96, 102);
        bottom = QColor(72, 75, 80);
    }
    const QRectF r = box.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setBrush(fill);
    p.setPen(QPen(kEdgeDark, 1));
    const qreal radius = std::min(r.width(), r.height()) / 3;
    p.drawRoundedRect(r, radius, radius);
    // A grip line down the middle.
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    // For a thumb 11 wide the middle is x = 5.5, the centre of a pixel column, so the line is
    // sharp at scale 1. It stops 3 units short of the outline at both ends.
    p.drawLine(QPointF(box.center().x(), r.top() + 3), QPointF(box.center().x(), r.bottom() - 3));
}

// Tells the pictures apart by name: three names are channels, and the last branch draws a thumb
// for whatever else the catalogue lists as a slider.
QImage PaintSlider(const PictureSpec& spec, PictureState state, int scale) {
    QImage image = Transparent(spec.width * scale, spec.height * scale);
    QPainter p(&image);
    Prepare(p, scale);
    const std::string name(spec.name);
    const qreal w = spec.width;
    const qreal h = spec.height;
    if (name == "speed_channel") {
        Groove(p, QRectF(2.5, 4.5, w - 5, 4), state);
        // A tick under each of the seven speeds, where the 11-pixel thumb's centre stops.
        const QColor tick =
            state == PictureState::kDisabled ? QColor(70, 73, 79) : QColor(150, 158, 172);
        p.setPen(QPen(tick, 1));
        for (int i = 0; i <= 6; ++i) {
            // The thumb's centre can go no nearer to either end than half its width, 5.5, so the
            // ticks share the remaining w - 11 in six equal steps. With a width of 101 they stand
            // at 5.5, 20.5, 35.5 and so on up to 95.5.
            const qreal x = 5.5 + (w - 11) * i / 6.0;
            // The middle one of the seven ticks is longer, to mark the centre of the scale.
            p.drawLine(QPointF(x, 11), QPointF(x, i == 3 ? 15.5 : 14));
        }
    } else if (name == "volume_channel") {
        // A wedge that grows to the right: louder.
        QPainterPath wedge;
        // The wedge starts as a point at the lower left and reaches its full height only at the
        // right edge.
        wedge.moveTo(1, h - 1.5);
        wedge.lineTo(w - 1, h - 1.5);
        wedge.lineTo(w - 1, 1);
        wedge.closeSubpath();
        const bool disabled = state == PictureState::kDisabled;
        // Runs across the picture instead of down it, so the colour grows stronger along with the
        // height.
        QLinearGradient fill(QPointF(0, 0), QPointF(w, 0));
        fill.setColorAt(0, disabled ? QColor(44, 46, 50) : QColor(30, 60, 100));
        fill.setColorAt(1, disabled ? QColor(70, 72, 78) : kAccent);
        p.setBrush(fill);
        p.setPen(QPen(disabled ? QColor(50, 52, 57) : kEdgeDark, 1));
        p.drawPath(wedge);
    } else if (name == "search_channel") {
        Groove(p, QRectF(1.5, 5.5, w - 3, 4), state);
    } else {
        // The thumb fills the whole picture, so its size is set by the spec alone.
        Thumb(p, QRectF(0, 0, w, h), state);
    }
    return image;
}

// ---- Emblem, icons, cursors ---------------------------------------------------------------

// The product's emblem: a camera lens on a deep blue tile, with a recording light.
void Emblem(QPainter& p, const QRectF& box) {
    // Measures are fractions of the width, apart from the half-unit inset and the thinnest border,
    // so the same drawing serves the small emblem in the title band and the icons. The box is
    // taken to be square; its height is not read.
    const qreal n = box.width();
    const QPointF o = box.topLeft();
    QLinearGradient tile(o, o + QPointF(0, n));
    tile.setColorAt(0, QColor(36, 78, 136));
    tile.setColorAt(1, QColor(12, 28, 58));
    // The border is 1 unit thick up to a width of 48 and then grows with the tile: a width of 96
    // gives 2.
    p.setPen(QPen(QColor(8, 16, 32), std::max<qreal>(1.0, n / 48)));
    p.setBrush(tile);
    const qreal radius = n * 0.2;
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    const QPointF centre = o + QPointF(n * 0.5, n * 0.53);
    QRadialGradient ring(centre, n * 0.33);
    // The shading starts at three quarters of the radius, about 0.25 of the width, because the
    // lens of radius 0.24 covers the middle. Only the rim between 0.24 and 0.33 stays visible.
    ring.setColorAt(0.75, QColor(190, 198, 210));
    ring.setColorAt(1.0, QColor(110, 118, 132));
    p.setPen(Qt::NoPen);
    p.setBrush(ring);
    p.drawEllipse(centre, n * 0.33, n * 0.33);
    // The gradient's centre is moved up and to the left of the lens, so the light seems to fall
    // from there; the small white spot below follows the same direction.
    QRadialGradient lens(centre - QPointF(n * 0.06, n * 0.06), n * 0.25);
    lens.setColorAt(0, QColor(120, 200, 255));
    lens.setColorAt(0.55, QColor(30, 90, 170));
    lens.setColorAt(1, QColor(6, 14, 30));
    p.setBrush(lens);
    p.drawEllipse(centre, n * 0.24, n * 0.24);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(centre - QPointF(n * 0.08, n * 0.08), n * 0.05, n * 0.05);
    p.setBrush(QColor(240, 70, 60));
    p.drawEllipse(o + QPointF(n * 0.8, n * 0.2), n * 0.07, n * 0.07);
}

QImage PaintIcon(const PictureSpec& spec, int scale) {
    QImage image = Transparent(spec.width * scale, spec.height * scale);
    QPainter p(&image);
    Prepare(p, scale);
    // Only the width is used for the drawing, so icons are expected to be square.
    const qreal n = spec.width;
    if (spec.id == app::kPasswordIconId) {
        // A padlock.
        p.setBrush(Qt::NoBrush);
        p.setPen(Stroke(QColor(150, 156, 166), n * 0.1));
        // The upper half of an ellipse whose middle is at 0.12 + 0.25 = 0.37 of the width; the two
        // straight legs carry on from exactly that height.
        p.drawArc(QRectF(n * 0.3, n * 0.12, n * 0.4, n * 0.5), 0, 180 * 16);
        p.drawLine(QPointF(n * 0.3, n * 0.37), QPointF(n * 0.3, n * 0.46));
        p.drawLine(QPointF(n * 0.7, n * 0.37), QPointF(n * 0.7, n * 0.46));
        QLinearGradient body(QPointF(0, n * 0.45), QPointF(0, n * 0.94));
        body.setColorAt(0, QColor(250, 204, 80));
        body.setColorAt(1, QColor(196, 138, 24));
        p.setBrush(body);
        p.setPen(QPen(QColor(120, 80, 10), 1));
        // Painted after the shackle, so the body, which starts at 0.45, covers the leg ends at
        // 0.46 and no gap shows.
        p.drawRoundedRect(QRectF(n * 0.16, n * 0.45, n * 0.68, n * 0.49), n * 0.08, n * 0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 44, 6));
        p.drawEllipse(QPointF(n * 0.5, n * 0.64), n * 0.07, n * 0.07);
        p.drawRect(QRectF(n * 0.47, n * 0.66, n * 0.06, n * 0.16));
    } else {
        // An icon other than the padlock is the emblem, and the badge below is added for one name
        // only.
        Emblem(p, QRectF(0, 0, n, n));
        if (spec.name == "about_icon") {
            // The program's information: a white badge with an "i" at the lower right.
            const QPointF centre(n * 0.8, n * 0.8);
            p.setPen(QPen(QColor(8, 16, 32), 1));
            p.setBrush(QColor(250, 250, 250));
            p.drawEllipse(centre, n * 0.18, n * 0.18);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(30, 80, 150));
            p.drawEllipse(centre - QPointF(0, n * 0.09), n * 0.028, n * 0.028);
            p.drawRoundedRect(
                QRectF(centre.x() - n * 0.025, centre.y() - n * 0.045, n * 0.05, n * 0.13),
                n * 0.02, n * 0.02);
        }
    }
    return image;
}

// Cursors: a dark glyph with a white rim, readable on any picture.
void Outlined(QPainter& p, const QPainterPath& path, qreal width) {
    p.setBrush(Qt::NoBrush);
    // The rim is the white stroke that the dark one leaves uncovered: 2.5 extra units of width
    // give 1.25 on each side. The white has to be drawn first.
    p.setPen(Stroke(Qt::white, width + 2.5));
    p.drawPath(path);
    p.setPen(Stroke(QColor(16, 16, 16), width));
    p.drawPath(path);
}

QImage PaintCursor(const PictureSpec& spec, int scale) {
    QImage image = Transparent(spec.width * scale, spec.height * scale);
    QPainter p(&image);
    Prepare(p, scale);
    if (spec.id == app::kCursorZoomIn || spec.id == app::kCursorZoomOut) {
        // The lens is built around the hot spot, so the point that is clicked is the one seen in
        // its middle.
        const QPointF centre(spec.hotX, spec.hotY);
        p.setPen(Qt::NoPen);
        // Partly transparent white, so the picture under the lens remains visible while the sign
        // still stands out.
        p.setBrush(QColor(255, 255, 255, 150));
        p.drawEllipse(centre, 8.5, 8.5);
        QPainterPath lens;
        lens.addEllipse(centre, 8.5, 8.5);
        Outlined(p, lens, 2);
        QPainterPath handle;
        // On the diagonal, 6.5 on each axis is about 9.2 from the centre, just outside the ring's
        // radius of 8.5, so the handle does not stick into the lens.
        handle.moveTo(centre + QPointF(6.5, 6.5));
        handle.lineTo(centre + QPointF(15, 15));
        Outlined(p, handle, 3.5);
        QPainterPath sign;
        sign.moveTo(centre + QPointF(-4, 0));
        sign.lineTo(centre + QPointF(4, 0));
        // Zooming out shows the level stroke alone, a minus; zooming in adds the upright one to
        // the same path and makes it a plus.
        if (spec.id == app::kCursorZoomIn) {
            sign.moveTo(centre + QPointF(0, -4));
            sign.lineTo(centre + QPointF(0, 4));
        }
        p.setPen(Stroke(QColor(16, 16, 16), 2));
        p.drawPath(sign);
    } else if (spec.id == app::kCursorPan) {
        // An open hand, palm centred on the hot spot.
        QPainterPath hand;
        hand.setFillRule(Qt::WindingFill);  // the parts overlap: one outline around them all
        hand.addRoundedRect(QRectF(9, 13, 14, 13), 5, 5);
        for (int i = 0; i < 4; ++i) {
            const qreal x = 9.5 + i * 3.5;
            // The two middle fingers start at y = 4, the outer two at 6. The height 14 - top + 4
            // makes them end at 18 in both cases, well inside the palm that begins at 13, so no
            // gap opens between finger and palm.
            const qreal top = i == 1 || i == 2 ? 4 : 6;
            hand.addRoundedRect(QRectF(x, top, 3, 14 - top + 4), 1.5, 1.5);
        }
        hand.addRoundedRect(QRectF(5, 14.5, 7, 3.2), 1.6, 1.6);
        // Merges the overlapping parts into one outline. Otherwise the strokes below would also
        // draw the edges of fingers and thumb inside the palm.
        hand = hand.simplified();
        // The wide white stroke goes under the thin dark one, which leaves a rim of (3.5 - 1.2) /
        // 2 = 1.15 units around the hand.
        p.setPen(Stroke(Qt::white, 3.5));
        p.setBrush(Qt::white);
        p.drawPath(hand);
        p.setPen(Stroke(QColor(16, 16, 16), 1.2));
        p.setBrush(QColor(250, 250, 250));
        p.drawPath(hand);
    } else {
        // A pointer carrying a file.
        QPainterPath arrow;
        // The tip of the arrow is the hot spot itself, and the other corners are given relative to
        // it.
        arrow.moveTo(spec.hotX, spec.hotY);
        arrow.lineTo(spec.hotX, spec.hotY + 17);
        arrow.lineTo(spec.hotX + 4.5, spec.hotY + 13);
        arrow.lineTo(spec.hotX + 8, spec.hotY + 20);
        arrow.lineTo(spec.hotX + 10.5, spec.hotY + 19);
        arrow.lineTo(spec.hotX + 7, spec.hotY + 12);
        arrow.lineTo(spec.hotX + 12.5, spec.hotY + 12);
        arrow.closeSubpath();
        p.setPen(Stroke(Qt::white, 1.5));
        p.setBrush(QColor(16, 16, 16));
        p.drawPath(arrow);
        QPainterPath page;
        // Unlike the arrow, the page has fixed coordinates, so it does not move when the hot spot
        // changes. It is drawn later and covers the arrow where they meet.
        page.moveTo(17, 15);
        page.lineTo(25, 15);
        page.lineTo(29, 19);
        page.lineTo(29, 30);
        page.lineTo(17, 30);
        page.closeSubpath();
        p.setPen(Stroke(QColor(16, 16, 16), 1.2));
        p.setBrush(Qt::white);
        p.drawPath(page);
        p.setPen(Stroke(kAccent.darker(120), 1.8));
        // The two strokes cross at (23, 23.5) and form a plus sign on the page.
        p.drawLine(QPointF(23, 20.5), QPointF(23, 26.5));
        p.drawLine(QPointF(20, 23.5), QPointF(26, 23.5));
    }
    return image;
}

// ---- Tree icons ---------------------------------------------------------------------------

void FolderIcon(QPainter& p, bool open) {
    const QColor edge(150, 106, 14);
    QLinearGradient back(QPointF(0, 3), QPointF(0, 14));
    back.setColorAt(0, QColor(252, 214, 108));
    back.setColorAt(1, QColor(226, 170, 42));
    QPainterPath rear;
    rear.moveTo(1.5, 13.5);
    rear.lineTo(1.5, 3.5);
    rear.lineTo(6, 3.5);
    rear.lineTo(7.5, 5);
    rear.lineTo(13.5, 5);
    rear.lineTo(13.5, 13.5);
    rear.closeSubpath();
    p.setPen(QPen(edge, 1));
    p.setBrush(back);
    p.drawPath(rear);
    QPainterPath front;
    // Both forms share the bottom corners at 1.5 and 13.5. The open one leans its front to the
    // right, with the top edge from 4 to 15.5, and starts lower, so more of the rear shows.
    if (open) {
        front.moveTo(1.5, 13.5);
        front.lineTo(4, 7.5);
        front.lineTo(15.5, 7.5);
        front.lineTo(13.5, 13.5);
    } else {
        front.moveTo(1.5, 13.5);
        front.lineTo(1.5, 6.5);
        front.lineTo(13.5, 6.5);
        front.lineTo(13.5, 13.5);
    }
    front.closeSubpath();
    QLinearGradient face(QPointF(0, 6), QPointF(0, 14));
    face.setColorAt(0, QColor(255, 232, 150));
    face.setColorAt(1, QColor(240, 190, 70));
    // The pen set for the rear is still in use, so front and rear get the same edge colour. The
    // front must be painted second, as it hides the lower part of the rear.
    p.setBrush(face);
    p.drawPath(front);
}

// The common body of the drive, removable and network icons; it leaves its own pen and brush set.
void DriveBody(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom) {
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(QPen(QColor(70, 74, 82), 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 1.5, 1.5);
}

// Draws one icon in the coordinates of its own cell, with (0, 0) at the top left; PaintTreeIcons
// moves the painter to the right cell first. The index is both the icon's meaning and its place in
// the strip.
void TreeIcon(QPainter& p, int index) {
    switch (index) {
        case app::kTreeIconDrive:
            DriveBody(p, QRectF(1.5, 5.5, 13, 7), QColor(236, 238, 242), QColor(168, 172, 180));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(40, 200, 90));
            p.drawEllipse(QPointF(12, 9), 1.1, 1.1);
            break;
        case app::kTreeIconFolder:
            FolderIcon(p, false);
            break;
        case app::kTreeIconRemovable:
            DriveBody(p, QRectF(3.5, 6.5, 10, 5), QColor(96, 140, 220), QColor(40, 80, 160));
            p.setPen(QPen(QColor(90, 94, 100), 1));
            p.setBrush(QColor(220, 222, 226));
            p.drawRect(QRectF(0.5, 7.5, 3, 3));
            break;
        case app::kTreeIconFolderOpen:
            FolderIcon(p, true);
            break;
        case app::kTreeIconOptical: {
            // Centred at (6, 6), off the disc's own middle at (8, 8), so the shine sits at the
            // upper left.
            QRadialGradient disc(QPointF(6, 6), 9);
            disc.setColorAt(0, QColor(250, 250, 255));
            disc.setColorAt(0.5, QColor(190, 210, 240));
            disc.setColorAt(1, QColor(210, 190, 230));
            p.setPen(QPen(QColor(96, 100, 110), 1));
            p.setBrush(disc);
            p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
            // The same grey that PaintTreeIcons blends onto, so the hub looks like a hole through
            // which the tree shows. Keep the two values equal.
            p.setBrush(QColor(179, 179, 179));
            p.drawEllipse(QPointF(8, 8), 1.6, 1.6);
            break;
        }
        case app::kTreeIconNetwork:
            DriveBody(p, QRectF(1.5, 2.5, 13, 6), QColor(236, 238, 242), QColor(168, 172, 180));
            p.setPen(QPen(QColor(50, 54, 60), 1.2));
            p.drawLine(QPointF(8, 8.5), QPointF(8, 12.5));
            p.drawLine(QPointF(2.5, 12.5), QPointF(13.5, 12.5));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(40, 200, 90));
            p.drawEllipse(QPointF(12, 5.5), 1, 1);
            break;
        case app::kTreeIconVideo:
            p.setPen(QPen(QColor(20, 22, 28), 1));
            p.setBrush(QColor(52, 56, 66));
            p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 1.5, 1.5);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(200, 204, 212));
            // The holes start at x = 2.5, 5.7, 8.9 and 12.1, the last ending at 13.7, inside the
            // frame's right edge at 14.5.
            for (int i = 0; i < 4; ++i) {
                p.drawRect(QRectF(2.5 + i * 3.2, 3.5, 1.6, 1.2));
                p.drawRect(QRectF(2.5 + i * 3.2, 11.3, 1.6, 1.2));
            }
            Triangle(p, QPointF(11, 8), QPointF(6.5, 5.5), QPointF(6.5, 10.5),
                     QColor(90, 180, 255));
            break;
        case app::kTreeIconDate:
            p.setPen(QPen(QColor(90, 94, 104), 1));
            p.setBrush(QColor(252, 252, 252));
            p.drawRoundedRect(QRectF(1.5, 2.5, 13, 12), 1.5, 1.5);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(214, 60, 52));
            p.drawRect(QRectF(2, 3, 12, 3));
            p.setBrush(QColor(110, 116, 128));
            // Three rows of four marks stand for the days. They reach x = 12.5 and y = 13.1, which
            // keeps them within the sheet.
            for (int row = 0; row < 3; ++row) {
                for (int col = 0; col < 4; ++col) {
                    p.drawRect(QRectF(3 + col * 2.7, 7.5 + row * 2.2, 1.4, 1.2));
                }
            }
            break;
        default:
            break;  // cells the trees do not use stay transparent
    }
}

QImage PaintTreeIcons(const PictureSpec& spec, int scale) {
    QImage strip = Transparent(spec.width * scale, spec.height * scale);
    {
        // The painter lives in a block of its own, so it is finished with the strip before the
        // pixels are read below.
        QPainter p(&strip);
        Prepare(p, scale);
        for (int i = 0; i < app::kTreeIconCount; ++i) {
            // Saving and restoring keeps the shift, and the pen and brush an icon leaves behind,
            // from reaching the next cell.
            p.save();
            p.translate(i * app::kTreeIconSize, 0);
            TreeIcon(p, i);
            p.restore();
        }
    }
    // The strip is opaque: untouched pixels take the mask colour, and the soft edges of the
    // icons are blended onto the trees' own grey, so no pink fringe shows once masked.
    const QColor mask = QColor::fromRgb(app::kTreeIconMaskRgb);
    const QColor treeGrey(179, 179, 179);
    QImage out(strip.size(), QImage::Format_RGB32);
    // Works on real pixels, scale included, since the icons are already drawn at their final size.
    for (int y = 0; y < strip.height(); ++y) {
        for (int x = 0; x < strip.width(); ++x) {
            // pixel() gives colours that are no longer multiplied by alpha, even though the strip
            // stores them that way, so the blend below has to apply alpha itself.
            const QColor c = QColor::fromRgba(strip.pixel(x, y));
            if (c.alpha() == 0) {
                // Only fully transparent pixels take the mask colour; one with the slightest cover
                // is blended and stays visible.
                out.setPixel(x, y, mask.rgb());
                continue;
            }
            const double a = c.alphaF();
            // Each channel is colour * a + grey * (1 - a). Black at alpha 51 has a = 0.2 and gives
            // about 179 * 0.8 = 143.
            QColor blended = QColor::fromRgbF(c.redF() * a + treeGrey.redF() * (1 - a),
                                              c.greenF() * a + treeGrey.greenF() * (1 - a),
                                              c.blueF() * a + treeGrey.blueF() * (1 - a));
            // An icon pixel that happened to equal the mask colour would be cut out with the
            // background, so it is made about one percent darker to tell it apart.
            if (blended.rgb() == mask.rgb()) blended = blended.darker(101);
            out.setPixel(x, y, blended.rgb());
        }
    }
    return out;
}

// ---- The form background ------------------------------------------------------------------

// Laid out for the pieces the form cuts (form_background.h): everything between the corners
// varies only across the strips, so repeating a strip gives the same picture at any size. The
// clock's well and the time bar's band are level along x too, as the form restores them from
// shifted columns of this picture.
QImage PaintFormBackground(const PictureSpec& spec, int scale) {
    const int w = spec.width;
    const int h = spec.height;
    QImage image(w * scale, h * scale, QImage::Format_RGB32);
    // The video area is never painted separately: it is what remains of this fill once the bands
    // and panels around it are drawn.
    image.fill(kVideo);
    QPainter p(&image);
    p.scale(scale, scale);

    // Title band across the top, with an accent line under it.
    QLinearGradient title(QPointF(0, 0), QPointF(0, 42));
    title.setColorAt(0, kPanelTop);
    title.setColorAt(1, QColor(36, 39, 46));
    p.fillRect(QRectF(0, 0, w, 42), title);
    p.fillRect(QRectF(0, 0, w, 1), kEdgeLight);
    // One blue row at 39, right above the two dark rows 40 and 41 that end the band.
    p.fillRect(QRectF(0, 39, w, 1), QColor(30, 90, 160));
    p.fillRect(QRectF(0, 40, w, 2), kEdgeDark);

    // Left panel down to the bottom panel: shaded across, level down.
    QLinearGradient left(QPointF(0, 0), QPointF(218, 0));
    left.setColorAt(0, kPanelLeft);
    left.setColorAt(1, kPanelRight);
    // Reaches down to the bottom of the picture, and the bottom panel drawn later covers its lower
    // part. The 216 columns and the dark edge of 2 make up the gradient's 218.
    p.fillRect(QRectF(0, 42, 216, h - 42), left);
    p.fillRect(QRectF(216, 42, 2, h - 42), kEdgeDark);

    // Right border, right of the video area.
    p.fillRect(QRectF(w - 7, 42, 7, h - 42), kPanelRight);
    p.fillRect(QRectF(w - 7, 42, 1, h - 42), kEdgeDark);
    p.fillRect(QRectF(w - 1, 0, 1, h), kEdgeDark);

    // Clock well above the trees.
    QLinearGradient well(QPointF(0, 47), QPointF(0, 88));
    well.setColorAt(0, kWell);
    well.setColorAt(1, kWellLow);
    // A dark frame first, covering rows 47 to 87, then the fill one unit inside it. The last line
    // turns the lowest frame row light, so the well looks sunk into the panel.
    p.fillRect(QRectF(9, 47, 206, 41), kEdgeDark);
    p.fillRect(QRectF(10, 48, 204, 39), well);
    p.fillRect(QRectF(10, 87, 204, 1), QColor(70, 76, 88));

    // Bottom panel, full width, 130 rows; its first row meets the client's row H - 126.
    const int top = h - 130;
    QLinearGradient bottom(QPointF(0, top), QPointF(0, h));
    bottom.setColorAt(0, kPanelTop);
    bottom.setColorAt(1, kPanelBottom);
    p.fillRect(QRectF(0, top, w, 130), bottom);
    p.fillRect(QRectF(0, top, w, 2), kEdgeDark);
    p.fillRect(QRectF(0, top + 2, w, 1), kEdgeLight);
    // The time bar's band (rows 26..49 of the panel): a dark level well with the minute track.
    p.fillRect(QRectF(0, top + 26, w, 24), QColor(28, 31, 37));
    // Rows 31 to 39 of the panel in dark, then 32 to 38 in a lighter grey on top, which leaves one
    // dark row above and one below the track.
    p.fillRect(QRectF(0, top + 31, w, 9), kEdgeDark);
    p.fillRect(QRectF(0, top + 32, w, 7), QColor(48, 52, 60));
    // Under the tools of the left part and the play controls: a separating groove.
    p.fillRect(QRectF(0, top + 64, w, 1), kEdgeDark);
    // A light row directly under a dark one reads as a cut in the panel.
    p.fillRect(QRectF(0, top + 65, w, 1), QColor(70, 76, 88));
    // The panel has just painted over the lower part of the dark line at the right edge, so that
    // part is drawn again.
    p.fillRect(QRectF(w - 1, top, 1, 130), kEdgeDark);

    // The emblem at the top left.
    p.setRenderHint(QPainter::Antialiasing, true);
    Emblem(p, QRectF(10, 7, 26, 26));
    p.setPen(QPen(kEdgeLight, 1));
    // At x = 44.5 a line of width 1 fills exactly the pixel column 44 at scale 1.
    p.drawLine(QPointF(44.5, 12), QPointF(44.5, 29));
    return image;
}

}  // namespace

// The state matters only for buttons and sliders; for the other kinds it is ignored. A new kind
// needs a case here.
QImage PaintPicture(const PictureSpec& spec, PictureState state, int scale) {
    switch (spec.kind) {
        case PictureKind::kBackground:
            return PaintFormBackground(spec, scale);
        case PictureKind::kIconStrip:
            return PaintTreeIcons(spec, scale);
        case PictureKind::kButton:
            return PaintButton(spec, state, scale);
        case PictureKind::kSlider:
            return PaintSlider(spec, state, scale);
        case PictureKind::kCursor:
            return PaintCursor(spec, scale);
        case PictureKind::kIcon:
            return PaintIcon(spec, scale);
    }
    // Reached only for a value outside the cases above. The null image cannot be saved, so the
    // caller notices it.
    return {};
}

// Lists the files by bare name, so the collection must lie in the same directory as the pictures.
// With the prefix, a picture is found in the program as ":/pictures/" followed by its file name.
QString PictureResourceCollection() {
    QString text =
        QStringLiteral("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/pictures\">\n");
    // States, the HasState test and scales must agree with the loop in main.cpp that writes the
    // files; a name listed here but not written there would make the resource compiler fail.
    constexpr PictureState kStates[] = {PictureState::kNormal, PictureState::kHover,
                                        PictureState::kPressed, PictureState::kDisabled,
                                        PictureState::kActive};
    for (const PictureSpec& spec : app::PictureCatalog()) {
        for (PictureState state : kStates) {
            if (!app::HasState(spec, state)) continue;
            for (int scale : {1, 2}) {
                text += QStringLiteral("  <file>") +
                        QString::fromStdString(app::PictureFileName(spec, state, scale)) +
                        QStringLiteral("</file>\n");
            }
        }
    }
    text += QStringLiteral("</qresource>\n</RCC>\n");
    return text;
}

}  // namespace tarnwell::pictures
