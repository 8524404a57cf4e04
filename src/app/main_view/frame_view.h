#pragma once
// FrameView: what the main window needs from the view in its centre. The main view implements
// it; PlaceholderView is a bare one for the window's own tests.
//
// Threads: GUI thread. Ownership: the main window borrows the view, which lives as long as it.

#include <QPoint>

namespace tarnwell::app {

class FrameView {
  public:
    virtual ~FrameView() = default;

    // An export or a search runs on a worker.
    virtual bool LongTaskRunning() const = 0;
    // The program is ending: cancel the export or search and wait until it has finished its
    // file (never leaves a half-written file behind).
    virtual void CancelLongTaskAndWait() = 0;
    // Stops the view's timers and closes every channel (and waits for their threads).
    virtual void CloseAllChannels() = 0;
    // The values written when the program ends: the screen mode (1, 4, 9 or 16) and real time.
    virtual int ScreenMode() const = 0;
    virtual bool RealTime() const = 0;
    // Switches between the normal and the full-screen layouts of the cells.
    virtual void SetFullScreenLayout(bool fullScreen) = 0;
    // Whether a right click at `global` (screen coordinates) opens the "Full Screen" menu: the
    // point lies in the selected (or the single) window and that window is not zoomed in.
    virtual bool ContextMenuAllowedAt(QPoint global) const = 0;
};

}  // namespace tarnwell::app
