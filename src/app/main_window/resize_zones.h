#pragma once
// The main window's own resizing by its edges: which edge or corner a press picks, and the
// rectangle a drag ends in, with the window's size limits.
//
// Pure functions; any thread.

#include <QPoint>
#include <QRect>
#include <Qt>

namespace tarnwell::app {

// Zones, numbered as the program has always numbered them.
enum ResizeZone : int {
    kZoneNone = -1,
    kZoneLeft = 0,
    kZoneRight = 1,
    kZoneTop = 2,
    kZoneBottom = 3,
    kZoneBottomRight = 4,
    kZoneBottomLeft = 5,
    kZoneTopRight = 6,
    kZoneTopLeft = 7,
};

// The limits: an edge dragged too far in leaves the window this wide or high. A left or top edge
// dragged closer than 1028 / 772 to the opposite edge leaves 1020 / 764; a right or bottom edge
// is kept at least 1028 / 772 away.
inline constexpr int kNearWidth = 1028;
inline constexpr int kNarrowWidth = 1020;
inline constexpr int kNearHeight = 772;
inline constexpr int kLowHeight = 764;

// The window's edges as the zone tests see them: right and bottom one past the last pixel.
struct Edges {
    int left = 0, top = 0, right = 0, bottom = 0;
    static Edges Of(const QRect& r) {
        return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    QRect ToRect() const { return QRect(left, top, right - left, bottom - top); }
};

// The zone a press at `cursor` picks in a window with `client` edges (screen coordinates); tests
// run in a fixed order and the first that holds wins.
ResizeZone ZoneAt(QPoint cursor, const Edges& client);

// The cursor shape a zone shows.
Qt::CursorShape ZoneCursor(ResizeZone zone);

// The edges the system's own resize moves for a zone.
Qt::Edges ZoneEdges(ResizeZone zone);

// The edges after dragging `zone` of `start` to `cursor`, with the limits; a right or bottom edge
// lands one past the cursor.
Edges DraggedEdges(const Edges& start, ResizeZone zone, QPoint cursor);

}  // namespace tarnwell::app
