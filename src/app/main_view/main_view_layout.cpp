/*
 * Computes where the controls and video windows go, as rectangles only; no widget is touched. A
 * request such as a screen-mode button, a double-click, a resize or full screen updates the shared
 * state, then one layout routine clears the window table and fills it again, an empty entry
 * meaning hidden. Routines that place a lone picture or react to a double-click ask the channel
 * lookup whether the channel plays. Layouts in the normal window derive from the client size,
 * those in full screen from the monitor size, so these sizes must be stored before a layout runs.
 */
#include "app/main_view/main_view_layout.h"

#include <algorithm>

namespace tarnwell::app {
namespace {

// The video area starts at (218, 42) and is 225 narrower and 165 lower than the client, which
// leaves 7 pixels free at the right (225 - 218) and 123 below (165 - 42) for the sliders and play
// buttons.
constexpr int kAreaX = 218;
constexpr int kAreaY = 42;
constexpr int kAreaWidthLess = 225;
constexpr int kAreaHeightLess = 165;
// The single window at its own size sits this much further right and down.
constexpr int kSingleOffset = 4;
// What the edges leave when dragged in as far as they go (the left edge's 1020, the top's 764).
constexpr QSize kMinimumWindow{1020, 764};

// Cells per row and column for a mode that is a cell count. Mode 1 and unknown values give 1, so a
// caller dividing by the result cannot divide by zero.
int SideOf(int mode) {
    switch (mode) {
        case 4:
            return 2;
        case 9:
            return 3;
        case 16:
            return 4;
        case 25:
            return 5;
        default:
            return 1;
    }
}

bool IsGridMode(int mode) {
    return mode == 4 || mode == 9 || mode == 16 || mode == 25;
}

}  // namespace

// Rectangles hang on the right or bottom edge through w and h, so the table is rebuilt for each
// size. The view takes its tab order from the order of these rows, so moving a row changes
// keyboard navigation. Both trees share one rectangle, ending at h - 150, two pixels above
// Connect.
std::vector<ControlPlacement> PlaceControls(QSize client) {
    const int w = client.width();
    const int h = client.height();
    return {
        // Title strip, right: window buttons.
        {kIdOption, "Option", {w - 140, 6, 20, 20}},
        {kIdAbout, "About", {w - 96, 6, 20, 20}},
        {kIdMinimize, "Minimize", {w - 74, 6, 20, 20}},
        {kIdMaximize, "Maximize", {w - 52, 6, 20, 20}},
        {kIdPower, "Power", {w - 30, 6, 20, 20}},
        // Left: channel modes, trees, search, screen modes, tools.
        {kIdSingleChannel, "SINGLE CH", {6, 88, 103, 22}},
        {kIdMultiChannel, "MULTI CH", {110, 88, 103, 22}},
        {kIdMultiTree, "Multi-channel tree", {6, 111, 207, h - 261}},
        {kIdSingleTree, "Single-channel tree", {6, 111, 207, h - 261}},
        {kIdConnect, "Connect", {7, h - 148, 26, 26}},
        {kIdRefresh, "Refresh", {35, h - 148, 26, 26}},
        {kIdMode1, "Mode1", {38, h - 114, 22, 37}},
        {kIdMode4, "Mode4", {77, h - 114, 22, 37}},
        {kIdMode9, "Mode9", {116, h - 114, 22, 37}},
        {kIdMode16, "Mode16", {155, h - 114, 22, 37}},
        {kIdZoom, "Zoom", {7, h - 53, 38, 38}},
        {kIdPrint, "Print", {49, h - 53, 38, 38}},
        {kIdSaveImage, "SaveImage", {91, h - 53, 38, 38}},
        {kIdAviConvert, "AVI Convert", {133, h - 53, 38, 38}},
        {kIdWatermark, "Watermark", {175, h - 53, 38, 38}},
        // Bottom: search slider, sound, speed and the play buttons.
        {kIdSearchSlider, "Search slider", {228, h - 112, w - 240, 15}},
        {kIdMute, "Mote", {w - 751, h - 44, 22, 22}},
        {kIdVolumeSlider, "Volume slider", {w - 728, h - 34, 118, 11}},
        {kIdSpeedSlider, "Speed slider", {w - 551, h - 37, 290, 16}},
        {kIdBackStep, "BackStep", {w - 223, h - 46, 26, 26}},
        {kIdBackPlay, "BackPlay", {w - 185, h - 46, 26, 26}},
        {kIdPause, "Pause", {w - 147, h - 50, 34, 34}},
        {kIdPlay, "Play", {w - 105, h - 50, 34, 34}},
        {kIdForwStep, "ForwStep", {w - 62, h - 46, 26, 26}},
    };
}

std::optional<QRect> ControlRect(QSize client, int id) {
    for (const ControlPlacement& placement : PlaceControls(client)) {
        if (placement.id == id) return placement.rect;
    }
    return std::nullopt;
}

QRect VideoArea(QSize client) {
    return {kAreaX, kAreaY, client.width() - kAreaWidthLess, client.height() - kAreaHeightLess};
}

// The listed sizes hold half the lines of the picture, so the height is doubled: 704x240 is shown
// as 704x480, 1920x540 as 1920x1080. Only exact matches count; 704x480 comes back unchanged.
QSize ShownPictureSize(QSize picture) {
    const int w = picture.width();
    const int h = picture.height();
    const bool fields =
        ((w == 704 || w == 720 || w == 944 || w == 960) && (h == 240 || h == 288)) ||
        (w == 1280 && h == 352) || (w == 1920 && (h == 528 || h == 540));
    return fields ? QSize(w, h * 2) : picture;
}

// The limit is taken per dimension: a 1280x720 screen gives 1020x720. An empty size, with a width
// or height of zero or less, gives the full minimum instead of a zero one.
QSize MinimumWindowSize(QSize availableScreen) {
    if (availableScreen.isEmpty()) return kMinimumWindow;
    return kMinimumWindow.boundedTo(availableScreen);
}

// The centre decides, so a window straddling two monitors goes to the one holding its middle.
// Where monitors overlap, the first in the list wins.
QRect FullScreenMonitor(QRect window, std::span<const QRect> monitors, QRect primary) {
    const QPoint centre = window.center();
    for (const QRect& monitor : monitors) {
        if (monitor.contains(centre)) return monitor;
    }
    return primary;
}

// Cells come row by row, so the index is row * n + column. Callers rely on that order when they
// assign windows to cells.
std::vector<QRect> GridCells(QRect area, int mode, bool gaps) {
    const int n = SideOf(mode);
    const int gap = gaps ? 1 : 0;
    const int cw = area.width() / n;
    const int ch = area.height() / n;
    std::vector<QRect> cells;
    cells.reserve(static_cast<std::size_t>(n * n));
    for (int i = 0; i < n; ++i) {
        const int y = area.y() + i * (ch + gap);
        // The last row and column reach the area's edge.
        const int height = i == n - 1 ? area.y() + area.height() - y : ch;
        for (int j = 0; j < n; ++j) {
            const int x = area.x() + j * (cw + gap);
            // The last column takes the division remainder and pays for the gaps. A 795-wide area
            // at x 218 in mode 9 has cells of 265 at 218 and 484, and the last at 750 is 263 wide.
            const int width = j == n - 1 ? area.x() + area.width() - x : cw;
            cells.emplace_back(x, y, width, height);
        }
    }
    return cells;
}

ScreenLayout::ScreenLayout(ChannelLookup channels, QSize client)
    : m_channels(std::move(channels)), m_client(client) {}

void ScreenLayout::HideAll() {
    m_windows.fill(std::nullopt);
}

// Here fullSize means "over the whole area". Otherwise a smaller picture is centred: 704x480 in a
// 795x599 area lands at (263, 101).
void ScreenLayout::PlaceOneWindow(int window) {
    const QRect area = VideoArea(m_client);
    const ChannelShape channel = m_channels(window);
    if (!channel.playing || m_state.fullSize) {
        m_windows[static_cast<std::size_t>(window)] = area;
        return;
    }
    const QSize shown = ShownPictureSize(channel.picture);
    const int a = area.width();
    const int b = area.height();
    if (shown.width() < a && shown.height() < b) {
        m_windows[static_cast<std::size_t>(window)] =
            QRect(a / 2 - shown.width() / 2 + kAreaX, b / 2 - shown.height() / 2 + kAreaY,
                  shown.width(), shown.height());
    } else {
        m_windows[static_cast<std::size_t>(window)] = area;
        // A picture that does not fit already covers the area, so the flag is set to match. The
        // next double-click then returns to the split at once, and enlarging the window later
        // keeps the picture over the area.
        m_state.fullSize = true;
    }
}

void ScreenLayout::LayoutMulti(int mode, int first) {
    if (mode != 1 && mode != 4 && mode != 9 && mode != 16) mode = 16;
    HideAll();
    m_state.screenMode = mode;
    if (mode == 1) {
        // The mode is already stored as 1 here, but the stored first window keeps its old value.
        if (first < 0 || first >= kMultiWindows) return;  // no window to show
        m_state.first = first;
        PlaceOneWindow(first);
        return;
    }
    if (first < 0 || first >= kMultiWindows) first = 0;
    m_state.first = first;
    const std::vector<QRect> cells = GridCells(VideoArea(m_client), mode, true);
    for (std::size_t c = 0; c < cells.size(); ++c) {
        // Window numbers wrap past the last one: mode 4 from window 14 shows 14, 15, 0 and 1.
        m_windows[(static_cast<std::size_t>(first) + c) % kMultiWindows] = cells[c];
    }
}

// In the single-channel mode fullSize has the opposite sense to the multi-channel zoom: true means
// the picture is at its own size, false that it covers the area.
void ScreenLayout::PlaceSingle(bool toggle) {
    HideAll();
    const QRect area = VideoArea(m_client);
    const ChannelShape channel = m_channels(kSingleWindow);
    // Toggling: a picture at its own size goes over the area, and back. Re-placing (a resize)
    // keeps what is shown.
    const bool overArea = !channel.playing || (toggle ? m_state.fullSize : !m_state.fullSize);
    if (overArea) {
        m_windows[kSingleWindow] = area;
        m_state.fullSize = false;
    } else {
        const QSize shown = ShownPictureSize(channel.picture);
        const int a = area.width();
        const int b = area.height();
        if (shown.width() < a && shown.height() < b) {
            m_windows[kSingleWindow] = QRect(a / 2 - shown.width() / 2 + kAreaX + kSingleOffset,
                                             b / 2 - shown.height() / 2 + kAreaY + kSingleOffset,
                                             shown.width(), shown.height());
        } else {
            m_windows[kSingleWindow] = area;
        }
        // Set even when the picture was too large to fit, so a later resize to a bigger area shows
        // it at its own size.
        m_state.fullSize = true;
    }
    m_state.screenMode = 1;
}

// Flips the view on each call while the channel plays, so it must not be used merely to refresh;
// Resize uses PlaceSingle(false) for that.
void ScreenLayout::LayoutSingle() {
    PlaceSingle(true);
}

// With both sizes equal to a 1920x1080 monitor this gives (0, 1) and 1918x1078: (-2) / 2 + 1 is 0
// and 0 / 2 + 1 is 1.
QRect ScreenLayout::FullScreenOneRect() const {
    const QSize full = m_state.fullScreenSize;
    const QSize monitor = m_state.monitorSize;
    return {(monitor.width() - full.width() - 2) / 2 + 1,
            (monitor.height() - full.height()) / 2 + 1, full.width() - 2, full.height() - 2};
}

// Clears nothing itself, so the caller must hide the old windows first. With equal sizes both
// offsets are 0, because -1 / 2 and 1 / 2 truncate towards zero.
void ScreenLayout::PlaceFullScreenGrid(int mode, int first) {
    const QSize full = m_state.fullScreenSize;
    const QSize monitor = m_state.monitorSize;
    const QRect area((monitor.width() - full.width() - 1) / 2,
                     (monitor.height() - full.height() + 1) / 2, full.width(), full.height());
    const std::vector<QRect> cells = GridCells(area, mode, false);
    for (std::size_t c = 0; c < cells.size(); ++c) {
        m_windows[(static_cast<std::size_t>(first) + c) % kMultiWindows] = cells[c];
    }
}

void ScreenLayout::LayoutFullScreenMulti(int mode, int first) {
    // The first window of the page that holds `first`.
    if (mode <= 0) {
        mode = 25;
        first = 0;
    } else if (mode == 4) {
        // Snaps to a multiple of four, so first 6 shows windows 4 to 7.
        first = (std::clamp(first, 0, 1000) % kMultiWindows) / 4 * 4;
    } else if (mode == 9) {
        // Mode 9 has two overlapping pages, 0 to 8 and 7 to 15, since 16 windows do not divide by
        // nine.
        first = first >= 7 && first < kMultiWindows ? 7 : 0;
    } else if (mode != 1) {
        first = 0;
    }
    HideAll();
    m_state.screenMode = mode;
    m_state.first = first;
    if (mode == 1) {
        if (first >= 0 && first < kMultiWindows) {
            m_windows[static_cast<std::size_t>(first)] = FullScreenOneRect();
        }
        return;
    }
    if (!IsGridMode(mode)) mode = 16;
    PlaceFullScreenGrid(mode, first);
}

void ScreenLayout::LayoutFullScreenSingle() {
    HideAll();
    m_windows[kSingleWindow] = FullScreenOneRect();
    // LeaveFullScreen goes through the toggle, which turns this true into a picture over the whole
    // area.
    m_state.fullSize = true;
    m_state.screenMode = 1;
}

// In full screen the new client size is just stored; the rectangles still come from the monitor
// size given on entry.
void ScreenLayout::Resize(QSize client) {
    m_client = client;
    if (m_state.fullScreen) {
        if (m_state.multiChannel) {
            LayoutFullScreenMulti(m_state.screenMode, m_state.first);
        } else {
            LayoutFullScreenSingle();
        }
        return;
    }
    if (!m_state.multiChannel) {
        PlaceSingle(false);
        return;
    }
    if (m_state.screenMode == 1) {
        HideAll();
        if (m_state.first >= 0 && m_state.first < kMultiWindows) {
            PlaceOneWindow(m_state.first);
        }
        return;
    }
    LayoutMulti(m_state.screenMode, m_state.first);
}

void ScreenLayout::SelectWindow(int index) {
    if (index < 0 || index >= kMultiWindows) return;
    m_state.selected = index;
}

// Choosing another mode starts at window 0. Repeating the current one moves on from the selected
// window, not from the page's first, and ShowPage then selects the new first, so mode 4 runs 0, 4,
// 8, 12, 0.
void ScreenLayout::SelectScreenMode(int mode) {
    if (!m_state.multiChannel) return;
    int first = 0;
    if (mode == m_state.screenMode) {
        // The same button again: the next page.
        if (mode == 16) return;
        const int c = m_state.selected + mode;
        if (c < kMultiWindows) {
            // A page that would run past the end is pulled back to the last full one: mode 9 with
            // window 0 selected gives c = 9, only 7 windows remain, so it starts at 7.
            first = kMultiWindows - c < mode ? kMultiWindows - mode : c;
        } else {
            // If the last page has not been reached, it comes before the wrap: mode 9 on page 0
            // with window 8 selected gives 7. From page 7 with window 7 selected, c is 16 and the
            // result is 0.
            first = m_state.first + mode < kMultiWindows ? kMultiWindows - mode : c - kMultiWindows;
        }
    }
    ShowPage(mode, first);
}

void ScreenLayout::ShowPage(int mode, int first) {
    SelectWindow(first);
    // A page chosen by a button or key leaves the double-click zoom: mode 1 chosen so has no
    // split to return to.
    m_state.previousMode = 1;
    if (m_state.fullScreen) {
        LayoutFullScreenMulti(mode, first);
    } else {
        LayoutMulti(mode, first);
    }
}

void ScreenLayout::PreviousPage() {
    const int mode = m_state.screenMode;
    if (!m_state.multiChannel || mode >= kMultiWindows) return;
    // Steps back from the page's first window and wraps from 0 to the last page: mode 9 goes 7, 0,
    // 7, the max turning -2 into 0.
    const int first = m_state.first > 0 ? std::max(0, m_state.first - mode) : kMultiWindows - mode;
    ShowPage(mode, first);
}

// In a split, double-clicks on a playing window cycle through three views: alone at its own size,
// over the whole area, back to the remembered split. Full screen skips the middle one. From mode 4
// at first 4, window 5 opens alone and the third click restores windows 4 to 7.
void ScreenLayout::DoubleClick(int index) {
    if (index < 0 || index >= kAllWindows) return;
    if (!m_state.multiChannel) {
        if (!m_channels(kSingleWindow).playing) return;
        if (m_state.fullScreen) {
            LayoutFullScreenSingle();
        } else {
            LayoutSingle();
        }
        return;
    }
    if (index >= kMultiWindows) return;
    const auto remember = [this] {
        m_state.previousMode = m_state.screenMode;
        m_state.previousFirst = m_state.first;
        m_state.previousSelected = m_state.selected;
    };
    if (m_state.screenMode == 1) {
        if (m_state.previousMode == 1) return;  // mode 1 by its button: nothing to go back to
        if (m_state.fullScreen) {
            LayoutFullScreenMulti(m_state.previousMode, m_state.previousFirst);
        } else if (!m_state.fullSize) {
            // The window alone, now over the whole area; it stays the one on screen.
            m_state.fullSize = true;
            LayoutMulti(1, m_state.first);
        } else {
            m_state.fullSize = false;
            LayoutMulti(m_state.previousMode, m_state.previousFirst);
        }
        return;
    }
    // Cleared so that the zoom begins at the picture's own size; a value left from an earlier zoom
    // would skip that step.
    if (!m_state.fullScreen) m_state.fullSize = false;
    if (!m_channels(index).playing) return;
    // Must run before the layout call, which overwrites the mode and first window being saved.
    remember();
    if (m_state.fullScreen) {
        LayoutFullScreenMulti(1, index);
    } else {
        LayoutMulti(1, index);
    }
}

void ScreenLayout::EnterFullScreen(QSize monitor) {
    m_state.fullScreen = true;
    m_state.fullScreenSize = monitor;
    m_state.monitorSize = monitor;
    if (m_state.multiChannel) {
        // May move first to the start of its page, and leaving full screen keeps that: mode 4
        // entered at first 5 comes back at 4.
        LayoutFullScreenMulti(m_state.screenMode, m_state.first);
    } else {
        LayoutFullScreenSingle();
    }
}

void ScreenLayout::LeaveFullScreen() {
    m_state.fullScreen = false;
    if (m_state.multiChannel) {
        LayoutMulti(m_state.screenMode, m_state.first);
    } else {
        LayoutSingle();
    }
}

void ScreenLayout::EnterMultiChannel() {
    if (m_state.multiChannel) return;
    m_state.multiChannel = true;
    // A single-window view is not restored; returning from it opens the 4-cell split, from window
    // 0.
    const int mode = m_state.rememberedMultiMode == 1 ? 4 : m_state.rememberedMultiMode;
    m_state.selected = 0;
    LayoutMulti(mode, 0);
}

void ScreenLayout::EnterSingleChannel() {
    if (!m_state.multiChannel) return;
    // Saved before LayoutSingle, which sets the screen mode to 1.
    m_state.rememberedMultiMode = m_state.screenMode;
    m_state.multiChannel = false;
    LayoutSingle();
}

}  // namespace tarnwell::app
