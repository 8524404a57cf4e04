#pragma once
// The main view's geometry without widgets: where each control of the form goes at a client
// size, how the video windows are laid out in the 1, 4, 9 and 16-cell screen modes (with paging),
// in the single-channel mode, at full size, by the double-click zoom and in full screen, and the
// window's smallest size. MainView moves its widgets to what these functions and ScreenLayout
// compute; the tests check them directly.
//
// Plain values and one state machine (ScreenLayout); not thread-safe: the GUI thread owns a
// ScreenLayout. The heartbeat never reads it (it reads the view's own copies).

#include <QRect>
#include <QSize>
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tarnwell::app {

// The form's controls by their numbers; each widget's object name is its number.
enum ControlId : int {
    kIdWatermark = 1099,
    kIdSaveImage = 1101,
    kIdPrint = 1102,
    kIdZoom = 1103,
    kIdAviConvert = 1104,
    kIdMode4 = 1105,
    kIdConnect = 1106,
    kIdMode16 = 1107,
    kIdOption = 1108,
    kIdPower = 1109,
    kIdPlay = 1111,
    kIdPause = 1112,
    kIdBackPlay = 1113,
    kIdBackStep = 1114,
    kIdForwStep = 1115,
    kIdMode9 = 1120,
    kIdMode1 = 1121,
    kIdMultiChannel = 1122,
    kIdMinimize = 1133,
    kIdAbout = 1134,
    kIdMaximize = 1135,
    kIdSpeedSlider = 1142,
    kIdSearchSlider = 1144,
    kIdVolumeSlider = 1299,
    kIdMute = 1409,
    kIdRefresh = 1447,
    kIdMultiTree = 1450,
    kIdSingleTree = 1452,
    kIdSingleChannel = 1458,
};

struct ControlPlacement {
    int id;
    std::string_view name;  // the control's caption in the form ("Connect", "Mode4", ...)
    QRect rect;
};

// Every shown control of the form at a client size, in the form's tab order.
std::vector<ControlPlacement> PlaceControls(QSize client);
// One control's rectangle; nullopt for a number that is not a placed control.
std::optional<QRect> ControlRect(QSize client, int id);
// The area the video windows share: (218, 42, W - 225, H - 165).
QRect VideoArea(QSize client);

// The size a stream's picture is shown at: field-based sizes (704, 720, 944 or 960 wide and 240
// or 288 high; 1280 x 352; 1920 x 528 or 540) twice as high.
QSize ShownPictureSize(QSize picture);

// The smallest size of the main window: 1020 x 764, but never more than the screen offers.
QSize MinimumWindowSize(QSize availableScreen);

// The monitor a full-screen view covers: the first of `monitors` that holds the centre of the
// window, else `primary`.
QRect FullScreenMonitor(QRect window, std::span<const QRect> monitors, QRect primary);

// The grid of a 4, 9, 16 or 25-cell mode over `area`: cell k (row-major) of n x n, each
// (area / n) large, the last column and row taking the remainder. With `gaps`, neighbouring cells
// are a pixel apart (the normal window); without, they touch (full screen).
std::vector<QRect> GridCells(QRect area, int mode, bool gaps);

inline constexpr int kMultiWindows = 16;
inline constexpr int kSingleWindow = 16;  // the single-channel site's window
inline constexpr int kAllWindows = 17;

// What the layouts need of a channel: whether it plays and its stream's picture size (its shape,
// not the picture itself).
struct ChannelShape {
    bool playing = false;
    QSize picture;
};
using ChannelLookup = std::function<ChannelShape(int window)>;  // 0..16

// The view's layout state (names as the view's diagnostics call them).
struct ScreenState {
    bool multiChannel = true;
    int screenMode = 4;           // cells shown: 1, 4, 9 or 16
    int rememberedMultiMode = 4;  // restored when the multi-channel mode is entered again
    int selected = 0;
    int first = 0;  // the window in the top-left cell
    int previousMode = 1;
    int previousSelected = 0;
    int previousFirst = 0;
    bool fullSize = false;  // the one-window picture fills the area
    bool fullScreen = false;
    QSize fullScreenSize;  // equal to the monitor's size
    QSize monitorSize;
};

// Where the 17 windows are: a rectangle for each shown window, nullopt for a hidden one.
using WindowRects = std::array<std::optional<QRect>, kAllWindows>;

// The layout operations of the view as a state machine over ScreenState. Each operation lays the
// windows out anew (Windows()); the caller moves its widgets there and handles the sound.
class ScreenLayout {
  public:
    explicit ScreenLayout(ChannelLookup channels, QSize client = {1032, 776});

    const ScreenState& State() const { return m_state; }
    const WindowRects& Windows() const { return m_windows; }
    QSize Client() const { return m_client; }

    // The view's size changed: the windows are placed again in the same arrangement.
    void Resize(QSize client);

    void LayoutMulti(int mode, int first);
    // Toggles between the picture at its own size and over the whole area.
    void LayoutSingle();
    void LayoutFullScreenMulti(int mode, int first);
    void LayoutFullScreenSingle();

    // The screen-mode buttons: another mode starts at window 0; the same mode again shows the
    // next page (mode 16 has none).
    void SelectScreenMode(int mode);
    // The page before the one shown in the current multi-channel mode (PgUp): `mode` cells
    // earlier, from the last page when the first is shown; nothing in mode 16. Full screen too.
    void PreviousPage();
    void SelectWindow(int index);
    // A double-click on window `index`: split -> that window alone at its picture size -> over the
    // whole area -> back to the split (a picture larger than the area skips the middle step).
    void DoubleClick(int index);

    // The full-screen command: the view covers a monitor of `monitor` size.
    void EnterFullScreen(QSize monitor);
    void LeaveFullScreen();

    void EnterMultiChannel();
    void EnterSingleChannel();

  private:
    void HideAll();
    // Shows the page of `mode` cells starting at `first`, in the window or in full screen.
    void ShowPage(int mode, int first);
    // Mode 1: the window at its picture size, centred, or over the area when Full Size is set
    // or the picture does not fit (which sets Full Size).
    void PlaceOneWindow(int window);
    void PlaceSingle(bool toggle);
    void PlaceFullScreenGrid(int mode, int first);
    QRect FullScreenOneRect() const;

    ChannelLookup m_channels;
    QSize m_client;
    ScreenState m_state;
    WindowRects m_windows;
};

}  // namespace tarnwell::app
