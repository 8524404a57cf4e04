#pragma once
// MainWindow: the program's one frameless window; its whole inside is the view. It has no
// caption or border of the system's: the view's title strip moves it (a double-click there
// maximizes or restores), its edges resize it, and it goes full screen on the monitor holding its
// centre (that monitor's whole geometry). Escape and Enter do nothing (Escape leaves full screen).
//
// Closing goes through Power only: the view's Power button, the window manager's close (Alt+F4)
// and the session's logout all take the same path — a running export or search is cancelled
// and allowed to finish its file, every channel is closed, the screen mode and real-time values
// are written — and a second Power while closing is ignored. While an export runs, Power (the
// button, the window manager's close) first asks through the prompter whether to cancel it and
// keep the part written, or to keep exporting (and not close); a logout or a signal to end
// (PowerWithoutAsking) cancels it keeping the part, asking nothing.
//
// Left, right, left, right double-clicks in the knock area (4, 4)-(74, 24) open the debug panel
// when "Use Debug Panel" is on (read from the settings at that moment, so an edit of the settings
// file counts without a restart); any other double-click there starts the count again.
//
// Moving and resizing use the window system's own move and resize where it offers them, and the
// window's own tracking otherwise.
//
// Threads: GUI thread. Ownership: the window owns the central widget; the FrameView (usually
// the same object) is borrowed from it; the settings store is borrowed and outlives the window.

#include <QMainWindow>
#include <QPointer>
#include <functional>

#include "app/main_window/resize_zones.h"

class QMenu;
class QScreen;

namespace tarnwell::app {

class FrameView;
class Prompter;
class SettingsStore;

class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    static constexpr QRect kTitleStrip{QPoint(3, 3), QPoint(4799, 34)};  // (3, 3, 4800, 35)
    static constexpr QRect kKnockArea{QPoint(4, 4), QPoint(73, 23)};     // (4, 4, 74, 24)
    static constexpr int kFullScreenCommand = 32820;

    // Makes the debug panel as a child of `parent`.
    using PanelFactory = std::function<QWidget*(QWidget* parent)>;
    // Shows the context menu at a screen point and returns the chosen action (null: none).
    using MenuRunner = std::function<QAction*(QMenu& menu, QPoint global)>;

    // `central` becomes the window's central widget; `view` is its FrameView.
    MainWindow(QWidget* central, FrameView& view, SettingsStore& store, bool useDebugPanel,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    void SetPanelFactory(PanelFactory factory) { m_panelFactory = std::move(factory); }
    void SetMenuRunner(MenuRunner runner) { m_menuRunner = std::move(runner); }
    // Who asks before an export running is cancelled by Power; null (the default): nobody, the
    // export is cancelled. Borrowed; it must outlive the window.
    void SetPrompter(Prompter* prompter) { m_prompter = prompter; }
    // Tests: whether the window system's own move and resize may be asked for.
    void SetSystemMoveAllowed(bool allowed) { m_systemMoveAllowed = allowed; }

    bool IsClosing() const { return m_closing; }
    bool IsFullScreen() const { return m_fullScreen; }
    bool IsMaximized() const { return m_maximized; }
    QWidget* DebugPanel() const { return m_debugPanel; }
    int KnockCount() const { return m_knock; }

  public slots:
    // The Power button and the window manager's close: asks first while an export runs.
    void Power();
    // A logout or a signal to end: closes as Power does, asking nothing.
    void PowerWithoutAsking();
    void Minimize();
    void ToggleMaximize();
    void ToggleFullScreen();

  signals:
    void maximizedChanged(bool maximized);
    void fullScreenChanged(bool fullScreen);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // The view's mouse: title strip, edges, knock area and context menu.
    bool ViewMousePress(QMouseEvent* event);
    bool ViewMouseMove(QMouseEvent* event);
    bool ViewMouseRelease(QMouseEvent* event);
    bool ViewDoubleClick(QMouseEvent* event);
    void ViewContextMenu(QContextMenuEvent* event);
    void Knock(Qt::MouseButton button, bool inside);
    void OpenDebugPanel();
    // "Use Debug Panel" as the settings say now.
    bool DebugPanelAllowed();
    QScreen* ScreenAtCentre() const;
    // The minimum size: what the edges leave, but never more than the screen's work area.
    void FitMinimumTo(const QScreen* screen);
    void LeaveFullScreen();
    // Ends the program once Power has done its part.
    void FinishClose();
    // Whether the user lets Power cancel the export running (true when none runs).
    bool CancelExportAsked();

    QWidget* m_central;
    FrameView& m_view;
    SettingsStore& m_store;
    bool m_useDebugPanel;
    PanelFactory m_panelFactory;
    MenuRunner m_menuRunner;
    bool m_systemMoveAllowed = true;
    bool m_screenFollowed = false;

    Prompter* m_prompter = nullptr;
    bool m_closing = false;
    bool m_asking = false;  // the question before cancelling an export is open
    bool m_closeAccepted = false;
    bool m_fullScreen = false;
    bool m_maximized = false;
    QRect m_normalGeometry;  // where the window goes back to from full screen
    int m_knock = 1;
    QPointer<QWidget> m_debugPanel;

    // Own tracking, when the window system does not move or resize the window itself.
    enum class Tracking { kNone, kMove, kResize };
    Tracking m_tracking = Tracking::kNone;
    ResizeZone m_zone = kZoneNone;
    Edges m_startEdges;
    QPoint m_pressGlobal;
    QPoint m_startPos;
};

}  // namespace tarnwell::app
