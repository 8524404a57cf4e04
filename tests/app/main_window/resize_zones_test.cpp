// The edge and corner zones a press picks at 3 to 6 pixels from each edge and corner, inside
// and outside the window, and the size limits of a drag.

#include "app/main_window/resize_zones.h"

#include <gtest/gtest.h>

namespace tarnwell::app {
namespace {

const Edges kClient{100, 100, 1124, 868};

TEST(ResizeZones, EachEdgeAndCornerIsPickedWithinFourPixels) {
    // A place on the window's outline and the direction from it into the window.
    struct Place {
        const char* what;
        QPoint at;
        QPoint inward;
        ResizeZone zone;
    };
    const Place places[] = {
        {"left edge", {100, 500}, {1, 0}, kZoneLeft},
        {"right edge", {1124, 500}, {-1, 0}, kZoneRight},
        {"top edge", {600, 100}, {0, 1}, kZoneTop},
        {"bottom edge", {600, 868}, {0, -1}, kZoneBottom},
        {"top-left corner", {100, 100}, {1, 1}, kZoneTopLeft},
        {"top-right corner", {1124, 100}, {-1, 1}, kZoneTopRight},
        {"bottom-left corner", {100, 868}, {1, -1}, kZoneBottomLeft},
        {"bottom-right corner", {1124, 868}, {-1, -1}, kZoneBottomRight},
    };
    for (const Place& p : places) {
        for (int d : {3, 4, 5, 6}) {
            for (int side : {1, -1}) {  // inside, then outside the window
                const QPoint c = p.at + p.inward * (d * side);
                SCOPED_TRACE(testing::Message() << p.what << " at " << d << " px "
                                                << (side > 0 ? "inside" : "outside"));
                EXPECT_EQ(ZoneAt(c, kClient), d <= 4 ? p.zone : kZoneNone);
            }
        }
    }
    // Next to a corner, along an edge: the edge's zone.
    EXPECT_EQ(ZoneAt({1121, 106}, kClient), kZoneRight);
    EXPECT_EQ(ZoneAt({103, 106}, kClient), kZoneLeft);
    EXPECT_EQ(ZoneAt({106, 865}, kClient), kZoneBottom);
    EXPECT_EQ(ZoneAt({106, 103}, kClient), kZoneTop);
    // The middle picks nothing.
    EXPECT_EQ(ZoneAt({600, 500}, kClient), kZoneNone);
}

TEST(ResizeZones, DraggingKeepsTheWindowAtLeastItsLimits) {
    const Edges start{100, 100, 1124, 868};  // 1024 x 768
    struct Case {
        const char* what;
        ResizeZone zone;
        QPoint cursor;
        QSize size;  // after the drag
        QPoint topLeft;
    };
    const Case cases[] = {
        {"left edge to 900 wide", kZoneLeft, {224, 400}, {1020, 768}, {104, 100}},
        {"right edge to 900 wide", kZoneRight, {999, 400}, {1028, 768}, {100, 100}},
        {"top edge to 700 high", kZoneTop, {500, 168}, {1024, 764}, {100, 104}},
        {"bottom edge to 700 high", kZoneBottom, {500, 799}, {1024, 772}, {100, 100}},
        {"left edge outwards", kZoneLeft, {0, 400}, {1124, 768}, {0, 100}},
        {"right edge outwards", kZoneRight, {1299, 400}, {1200, 768}, {100, 100}},
        {"bottom-right corner inwards", kZoneBottomRight, {900, 700}, {1028, 772}, {100, 100}},
        {"top-left corner outwards", kZoneTopLeft, {50, 40}, {1074, 828}, {50, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect r = DraggedEdges(start, c.zone, c.cursor).ToRect();
        EXPECT_EQ(r.size(), c.size);
        EXPECT_EQ(r.topLeft(), c.topLeft);
    }
}

}  // namespace
}  // namespace tarnwell::app
