#pragma once
// DisplayInfo: the displays as the program found them at start-up — each monitor in Qt's order
// with its geometry and work area, the virtual screen that holds them all, the primary screen's
// size, colour depth and refresh rate. Full screen uses the monitor list.
//
// Threads: filled on the GUI thread at start-up; a plain value afterwards.

#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

class QScreen;

namespace tarnwell::app {

struct MonitorInfo {
    QString name;
    QRect geometry;  // in the virtual screen's coordinates
    QRect workArea;  // without panels and docks
    bool primary = false;
    int depth_bits = 0;
    int refreshRate_hz = 0;
    double devicePixelRatio = 1.0;
};

struct DisplayInfo {
    int monitorCount = 0;
    bool sameDisplayFormat = true;  // every monitor has the same colour depth
    QRect virtualScreen;            // the bounding rectangle of all monitors
    QSize primarySize;
    QSize virtualSize;
    int megapixels = 1;  // primary width x height / 1 000 000, at least 1
    int colourDepth_bits = 0;
    int refreshRate_hz = 0;
    std::vector<MonitorInfo> monitors;  // in Qt's order (QGuiApplication::screens())
};

// The description of the given monitors; `primaryIndex` names the primary one (-1: none, and
// the primary values stay empty).
DisplayInfo DescribeDisplays(const std::vector<MonitorInfo>& monitors, int primaryIndex);

// The displays of the running QGuiApplication.
DisplayInfo ReadDisplayInfo();

}  // namespace tarnwell::app
