#pragma once
// PlaceholderView: a bare centre for the main window, which its own tests use in place of the main
// view — the program's background, the AVI export of a backup file, and no channels.
//
// Threads: GUI thread. Ownership: owned by the main window as its central widget; owns its export
// controller; the prompter is borrowed.

#include <QWidget>

#include "app/dialogs/export_progress/avi_export_controller.h"
#include "app/main_view/frame_view.h"

namespace tarnwell::app {

class Prompter;

class PlaceholderView : public QWidget, public FrameView {
    Q_OBJECT

  public:
    explicit PlaceholderView(Prompter& prompter, QWidget* parent = nullptr);

    AviExportController& Export() { return m_export; }
    bool FullScreenLayout() const { return m_fullScreenLayout; }
    int ChannelsClosed() const { return m_channelsClosed; }

    bool LongTaskRunning() const override { return m_export.Running(); }
    void CancelLongTaskAndWait() override { m_export.CancelAndWait(); }
    void CloseAllChannels() override { ++m_channelsClosed; }
    int ScreenMode() const override { return 16; }
    bool RealTime() const override { return false; }
    void SetFullScreenLayout(bool fullScreen) override { m_fullScreenLayout = fullScreen; }
    bool ContextMenuAllowedAt(QPoint global) const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    AviExportController m_export;
    bool m_fullScreenLayout = false;
    int m_channelsClosed = 0;
};

}  // namespace tarnwell::app
