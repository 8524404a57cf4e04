/*
 * Turns a pointer position into a resize zone, and a zone into a cursor shape, a set of Qt edges
 * or the window edges after a drag. The zone ZoneAt returns is the input of the other three
 * functions, and no state is kept between calls.
 */
#include "app/main_window/resize_zones.h"

#include <algorithm>
#include <cstdlib>

namespace tarnwell::app {

// Distances are absolute, so a point up to 4 pixels outside an edge still counts. With edges 0, 0,
// 1000, 800, the point (997, 400) picks kZoneRight, while (997, 797) fails the first two tests and
// picks kZoneBottomRight.
ResizeZone ZoneAt(QPoint c, const Edges& e) {
    const int dl = std::abs(c.x() - e.left);
    const int dr = std::abs(c.x() - e.right);
    const int dt = std::abs(c.y() - e.top);
    const int db = std::abs(c.y() - e.bottom);
    if (dr < 5 && db > 5 && c.y() > e.top + 5) return kZoneRight;
    if (db <= 4 && dr >= 6 && c.x() - e.left >= 6) return kZoneBottom;
    if (dr <= 4 && db <= 4) return kZoneBottomRight;
    if (dl <= 4 && db >= 6 && c.y() > e.top + 5) return kZoneLeft;
    if (dt <= 4 && dr >= 6 && c.x() - e.left >= 6) return kZoneTop;
    if (dr <= 4 && dt <= 4) return kZoneTopRight;
    if (dl <= 4 && db <= 4) return kZoneBottomLeft;
    if (dl <= 4 && dt <= 4) return kZoneTopLeft;
    return kZoneNone;
}

Qt::CursorShape ZoneCursor(ResizeZone zone) {
    switch (zone) {
        case kZoneLeft:
        case kZoneRight:
            return Qt::SizeHorCursor;
        case kZoneTop:
        case kZoneBottom:
            return Qt::SizeVerCursor;
        case kZoneBottomRight:
        case kZoneTopLeft:
            return Qt::SizeFDiagCursor;
        case kZoneTopRight:
        case kZoneBottomLeft:
            return Qt::SizeBDiagCursor;
        case kZoneNone:
            break;
    }
    return Qt::ArrowCursor;
}

Qt::Edges ZoneEdges(ResizeZone zone) {
    switch (zone) {
        case kZoneLeft:
            return Qt::LeftEdge;
        case kZoneRight:
            return Qt::RightEdge;
        case kZoneTop:
            return Qt::TopEdge;
        case kZoneBottom:
            return Qt::BottomEdge;
        case kZoneBottomRight:
            return Qt::BottomEdge | Qt::RightEdge;
        case kZoneBottomLeft:
            return Qt::BottomEdge | Qt::LeftEdge;
        case kZoneTopRight:
            return Qt::TopEdge | Qt::RightEdge;
        case kZoneTopLeft:
            return Qt::TopEdge | Qt::LeftEdge;
        case kZoneNone:
            break;
    }
    // An empty set, so kZoneNone names no edge to move.
    return {};
}

Edges DraggedEdges(const Edges& start, ResizeZone zone, QPoint c) {
    // No zone moves two opposite edges, so the edge a limit is measured from still has its
    // starting value.
    Edges e = start;
    const bool left = zone == kZoneLeft || zone == kZoneBottomLeft || zone == kZoneTopLeft;
    const bool right = zone == kZoneRight || zone == kZoneBottomRight || zone == kZoneTopRight;
    const bool top = zone == kZoneTop || zone == kZoneTopRight || zone == kZoneTopLeft;
    const bool bottom = zone == kZoneBottom || zone == kZoneBottomRight || zone == kZoneBottomLeft;
    // With right at 1500, x 472 leaves exactly 1028 and is used as it is; x 473 would leave 1027,
    // so left becomes 480.
    if (left) e.left = e.right - c.x() < kNearWidth ? e.right - kNarrowWidth : c.x();
    // With left at 100, x 1500 gives 1501, and x 900 is held at 1128.
    if (right) e.right = std::max(c.x() + 1, e.left + kNearWidth);
    if (top) e.top = e.bottom - c.y() < kNearHeight ? e.bottom - kLowHeight : c.y();
    if (bottom) e.bottom = std::max(c.y() + 1, e.top + kNearHeight);
    return e;
}

}  // namespace tarnwell::app
