#include "app/main_window/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "app/main_view/frame_view.h"
#include "app/main_view/main_view_layout.h"
#include "base/prompts/prompter.h"
#include "base/settings/setting_keys.h"
#include "base/settings/settings_store.h"
#include "base/settings/viewer_settings.h"
#include "base/texts.h"

namespace tarnwell::app {

MainWindow::MainWindow(QWidget* central, FrameView& view, SettingsStore& store, bool useDebugPanel,
                       QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::FramelessWindowHint),
      m_central(central),
      m_view(view),
      m_store(store),
      m_useDebugPanel(useDebugPanel),
      m_menuRunner([](QMenu& menu, QPoint global) { return menu.exec(global); }) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QCoreApplication::translate("app", kTextProgramTitle));
    setCentralWidget(central);
    central->installEventFilter(this);
    central->setMouseTracking(true);
    // The smallest the edges leave it, within the screen; the window starts at 1024 x 768 in the
    // primary screen's middle, or fills a smaller screen's work area.
    const QScreen* primary = QGuiApplication::primaryScreen();
    FitMinimumTo(primary);
    if (primary != nullptr) {
        const QRect s = primary->geometry();
        const QRect area = primary->availableGeometry();
        QRect start(s.left() + s.width() / 2 - 512, s.top() + s.height() / 2 - 384, 1024, 768);
        if (!area.contains(start)) {
            start.setSize(start.size().boundedTo(area.size()));
            start.moveTo(std::clamp(start.left(), area.left(), area.right() + 1 - start.width()),
                         std::clamp(start.top(), area.top(), area.bottom() + 1 - start.height()));
        }
        setGeometry(start);
    } else {
        resize(1024, 768);
    }
    // Keys go to whatever widget has the focus: filter them for the whole application, for the
    // widgets of this window.
    qApp->installEventFilter(this);
    // A logout ends the program the same way as Power: settings are written, files finished.
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { PowerWithoutAsking(); });
}

MainWindow::~MainWindow() {
    // Removed first, so that events sent while the panel is deleted no longer reach this window's
    // filter.
    qApp->removeEventFilter(this);
    delete m_debugPanel.data();
}

void MainWindow::FitMinimumTo(const QScreen* screen) {
    setMinimumSize(
        MinimumWindowSize(screen != nullptr ? screen->availableGeometry().size() : QSize()));
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_screenFollowed || windowHandle() == nullptr) return;
    m_screenFollowed = true;
    // Moved to a smaller screen, the window may still shrink to it.
    connect(windowHandle(), &QWindow::screenChanged, this,
            [this](QScreen* screen) { FitMinimumTo(screen); });
    FitMinimumTo(windowHandle()->screen());
}

bool MainWindow::CancelExportAsked() {
    if (m_prompter == nullptr || !m_view.LongTaskRunning()) return true;
    m_asking = true;
    const MessagePrompt prompt{
        PromptIcon::kQuestion, QCoreApplication::translate("app", kTextProgramTitle),
        // The context spelled out: lupdate loses the class inside this initialiser.
        QCoreApplication::translate(
            "tarnwell::app::MainWindow",
            "An export is running.\nCancel it and close, keeping the part written so far?\n"
            "(No: the export goes on.)"),
        PromptButton::kYes | PromptButton::kNo, PromptButton::kNo};
    const bool cancel = m_prompter->Message(this, prompt) == PromptButton::kYes;
    m_asking = false;
    return cancel;
}

void MainWindow::Power() {
    if (m_closing || m_asking) return;
    if (!CancelExportAsked()) return;
    PowerWithoutAsking();
}

void MainWindow::PowerWithoutAsking() {
    if (m_closing) return;
    m_closing = true;
    // A signal to end while the question is open: the box goes (answered as closed, which
    // Power then ignores), or the program would wait for the user.
    if (m_asking) {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) box->reject();
    }
    if (m_view.LongTaskRunning()) m_view.CancelLongTaskAndWait();
    m_view.CloseAllChannels();
    ViewerSettings settings;
    settings.realTime = m_view.RealTime();
    WriteShutdownValues(m_store, m_view.ScreenMode(), settings);
    delete m_debugPanel.data();
    // The close itself comes from the event loop, as a posted close would.
    QTimer::singleShot(0, this, &MainWindow::FinishClose);
}

void MainWindow::FinishClose() {
    // Must be set before close(): otherwise closeEvent would ignore the event and call Power,
    // which returns because m_closing is set, and the window would stay open.
    m_closeAccepted = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_closeAccepted) {
        QMainWindow::closeEvent(event);
        return;
    }
    // The window manager's close never closes the window directly: it is Power.
    event->ignore();
    Power();
}

void MainWindow::Minimize() {
    showMinimized();
}

void MainWindow::ToggleMaximize() {
    if (m_fullScreen) return;
    m_maximized = !m_maximized;
    // The geometry is set as well as the state: a frameless window is not always maximized by
    // the window manager (or there is none), and the window must fill the work area either way.
    if (m_maximized) {
        // Saved before the state changes, as geometry() would afterwards give the maximized
        // rectangle. The screen is looked up early too, while the centre is still that of the
        // normal window.
        m_normalGeometry = geometry();
        QScreen* screen = ScreenAtCentre();
        setWindowState(Qt::WindowMaximized);
        if (screen != nullptr) setGeometry(screen->availableGeometry());
    } else {
        setWindowState(Qt::WindowNoState);
        if (m_normalGeometry.isValid()) setGeometry(m_normalGeometry);
    }
    emit maximizedChanged(m_maximized);
}

QScreen* MainWindow::ScreenAtCentre() const {
    // A window lying across two monitors belongs to the one with its centre. If the centre is on
    // none, the primary screen is used, which can be null when no screen is connected.
    const QPoint centre = frameGeometry().center();
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(centre)) return screen;
    }
    return QGuiApplication::primaryScreen();
}

void MainWindow::ToggleFullScreen() {
    if (m_fullScreen) {
        LeaveFullScreen();
        return;
    }
    QScreen* screen = ScreenAtCentre();
    if (screen == nullptr) return;
    if (!m_maximized) m_normalGeometry = geometry();  // maximized: the one before it
    m_fullScreen = true;
    // The native window exists only once it has been created; it is assigned to the monitor before
    // it is asked to go full screen.
    if (windowHandle() != nullptr) windowHandle()->setScreen(screen);
    // The monitor's whole geometry, not its work area.
    setWindowState(Qt::WindowFullScreen);
    setGeometry(screen->geometry());
    m_view.SetFullScreenLayout(true);
    emit fullScreenChanged(true);
}

void MainWindow::LeaveFullScreen() {
    if (!m_fullScreen) return;
    m_fullScreen = false;
    // Full screen entered from the maximized state also ends in the normal geometry, so the
    // maximized flag is cleared and both signals are sent.
    m_maximized = false;
    setWindowState(Qt::WindowNoState);
    if (m_normalGeometry.isValid()) setGeometry(m_normalGeometry);
    m_view.SetFullScreenLayout(false);
    emit maximizedChanged(false);
    emit fullScreenChanged(false);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Dialogs are windows of their own, so their Escape and Enter keys pass untouched.
        if (widget == nullptr || widget->window() != this || m_closing) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            // Qt sends ShortcutOverride ahead of the key press; both are swallowed, but only the
            // press leaves full screen.
            if (event->type() == QEvent::KeyPress && m_fullScreen) LeaveFullScreen();
            return true;
        }
        return key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    // The central widget is filtered both here through the application and by its own filter, so
    // an event answered with false comes through twice. Handlers that return false must give the
    // same result when repeated.
    if (watched != m_central) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            return ViewMousePress(static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove:
            return ViewMouseMove(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            return ViewMouseRelease(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonDblClick:
            return ViewDoubleClick(static_cast<QMouseEvent*>(event));
        case QEvent::ContextMenu:
            ViewContextMenu(static_cast<QContextMenuEvent*>(event));
            return true;
        default:
            return false;
    }
}

bool MainWindow::ViewMousePress(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_fullScreen) return false;
    const QPoint local = event->position().toPoint();
    const QPoint global = event->globalPosition().toPoint();
    // The strip begins at (3, 3), so a press at (100, 1) misses it and goes on to the edge test
    // below.
    if (kTitleStrip.contains(local)) {
        // When the window system takes the drag, m_tracking stays kNone and the handlers below
        // leave the window's position alone. A false answer falls back to the window's own
        // tracking.
        if (m_systemMoveAllowed && windowHandle() != nullptr && windowHandle()->startSystemMove())
            return true;
        m_tracking = Tracking::kMove;
        m_pressGlobal = global;
        m_startPos = pos();
        return true;
    }
    m_central->setFocus(Qt::MouseFocusReason);
    // The edges are in screen coordinates, like the mouse point they are compared with.
    const Edges client = Edges::Of(QRect(m_central->mapToGlobal(QPoint(0, 0)), m_central->size()));
    const ResizeZone zone = ZoneAt(global, client);
    if (zone == kZoneNone) return false;
    m_central->setCursor(ZoneCursor(zone));
    if (m_systemMoveAllowed && windowHandle() != nullptr &&
        windowHandle()->startSystemResize(ZoneEdges(zone))) {
        return true;
    }
    m_tracking = Tracking::kResize;
    m_zone = zone;
    m_startEdges = Edges::Of(geometry());
    return true;
}

bool MainWindow::ViewMouseMove(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    switch (m_tracking) {
        case Tracking::kMove:
            // Counted from the press, not from the last move, so no error adds up: start (100,
            // 50), press (400, 60), mouse now (430, 55) gives (130, 45).
            move(m_startPos + (global - m_pressGlobal));
            return true;
        case Tracking::kResize:
            // The window follows on release; the cursor shows the zone meanwhile.
            return true;
        case Tracking::kNone:
            break;
    }
    if (m_fullScreen || (event->buttons() & Qt::LeftButton)) return false;
    const Edges client = Edges::Of(QRect(m_central->mapToGlobal(QPoint(0, 0)), m_central->size()));
    const ResizeZone zone = ZoneAt(global, client);
    if (zone == kZoneNone) {
        m_central->unsetCursor();
    } else {
        m_central->setCursor(ZoneCursor(zone));
    }
    return false;
}

bool MainWindow::ViewMouseRelease(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_tracking == Tracking::kNone) return false;
    const Tracking tracking = m_tracking;
    // Tracking ends before the geometry is set, so mouse events caused by the resize find no drag
    // in progress.
    m_tracking = Tracking::kNone;
    m_central->unsetCursor();
    if (tracking == Tracking::kResize && !m_fullScreen) {
        const Edges e = DraggedEdges(m_startEdges, m_zone, event->globalPosition().toPoint());
        setGeometry(e.ToRect());
    }
    m_zone = kZoneNone;
    return true;
}

bool MainWindow::ViewDoubleClick(QMouseEvent* event) {
    const QPoint local = event->position().toPoint();
    const bool inKnock = kKnockArea.contains(local);
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        // A left double-click outside the area leaves the count alone; a right one outside resets
        // it.
        if (inKnock || event->button() == Qt::RightButton) Knock(event->button(), inKnock);
    }
    // The knock area lies inside the title strip, so it is tested first; otherwise knocking would
    // also maximize the window.
    if (inKnock) return true;
    if (event->button() == Qt::LeftButton && kTitleStrip.contains(local)) {
        ToggleMaximize();
        return true;
    }
    return false;
}

void MainWindow::Knock(Qt::MouseButton button, bool inside) {
    if (!inside) {
        m_knock = 1;  // a right double-click elsewhere starts the count again
        return;
    }
    if (button == Qt::LeftButton) {
        m_knock = m_knock == 1 ? 2 : m_knock == 3 ? 4 : 1;
    } else {
        m_knock = m_knock == 2 ? 3 : m_knock == 4 ? 5 : 1;
    }
    if (m_knock == 5) {
        if (DebugPanelAllowed()) OpenDebugPanel();
        m_knock = 1;
    }
}

bool MainWindow::DebugPanelAllowed() {
    // Read when the gesture completes, so that a change to the settings file takes effect
    // without a restart; without a stored value, what the window was made with.
    m_store.Reload();
    const std::optional<int> stored = m_store.ReadIntValue(keys::kUseDebugPanel);
    return stored ? *stored != 0 : m_useDebugPanel;
}

void MainWindow::OpenDebugPanel() {
    if (!m_panelFactory) return;
    // The old panel goes first, so at most one exists. The QPointer is null if the panel was
    // already destroyed elsewhere, and deleting null does nothing.
    delete m_debugPanel.data();
    m_debugPanel = m_panelFactory(m_central);
    if (m_debugPanel) m_debugPanel->show();
}

void MainWindow::ViewContextMenu(QContextMenuEvent* event) {
    const QPoint global = event->globalPos();
    if (!m_view.ContextMenuAllowedAt(global)) return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("m131"));
    QAction* fullScreen = menu.addAction(tr("Full Screen"));
    fullScreen->setObjectName(QStringLiteral("m32820"));
    // A dismissed menu yields null, which never equals the action. The comparison is made while
    // the menu, which owns the action, still exists.
    if (m_menuRunner(menu, global) == fullScreen) ToggleFullScreen();
}

}  // namespace tarnwell::app
