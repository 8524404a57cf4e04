/*
 * Turns Qt's list of screens into one plain DisplayInfo value. ReadDisplayInfo copies each screen
 * into a MonitorInfo and notes the index of the primary one, then hands both to DescribeDisplays.
 * DescribeDisplays works out the totals from its arguments alone, so it needs no running
 * application.
 */
#include "app/display_info.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace tarnwell::app {

DisplayInfo DescribeDisplays(const std::vector<MonitorInfo>& monitors, int primaryIndex) {
    DisplayInfo info;
    info.monitors = monitors;
    info.monitorCount = static_cast<int>(monitors.size());
    for (const MonitorInfo& monitor : monitors) {
        // The virtual screen starts as a null rectangle, and united() with a null rectangle
        // returns the other one, so the first monitor sets the bounds even when it lies away from
        // 0,0.
        info.virtualScreen = info.virtualScreen.united(monitor.geometry);
        if (monitor.depth_bits != monitors.front().depth_bits) info.sameDisplayFormat = false;
    }
    info.virtualSize = info.virtualScreen.size();
    if (primaryIndex >= 0 && primaryIndex < info.monitorCount) {
        const MonitorInfo& primary = monitors[static_cast<std::size_t>(primaryIndex)];
        info.primarySize = primary.geometry.size();
        info.colourDepth_bits = primary.depth_bits;
        info.refreshRate_hz = primary.refreshRate_hz;
    }
    // Widened before multiplying, so the product cannot overflow an int. 1920 x 1080 gives 2073600
    // and so 2 megapixels; a smaller primary, or none, is lifted to 1.
    const long long pixels =
        static_cast<long long>(info.primarySize.width()) * info.primarySize.height();
    info.megapixels = static_cast<int>(std::max(1LL, pixels / 1000000));
    return info;
}

DisplayInfo ReadDisplayInfo() {
    std::vector<MonitorInfo> monitors;
    int primaryIndex = -1;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen == primary) primaryIndex = static_cast<int>(monitors.size());
        MonitorInfo monitor;
        monitor.name = screen->name();
        monitor.geometry = screen->geometry();
        monitor.workArea = screen->availableGeometry();
        monitor.primary = screen == primary;
        monitor.depth_bits = screen->depth();
        // Fractional rates are rounded, not cut: 59.94 Hz becomes 60.
        monitor.refreshRate_hz = static_cast<int>(std::lround(screen->refreshRate()));
        monitor.devicePixelRatio = screen->devicePixelRatio();
        monitors.push_back(monitor);
    }
    return DescribeDisplays(monitors, primaryIndex);
}

}  // namespace tarnwell::app
