#pragma once
// ExportProgressDialog: the modeless "Tarnwell" window that follows a running export: the file
// being written on the upper line ("c1384"), the progress bar following the frame time ("c1382",
// 0..1000 of the range) and the status on the lower line ("c1231": "Water Marking...", or the
// number of the file being written once the export has gone on into a second file).
//
// It only shows and asks: closing it (the caption's close button) asks the job to cancel and
// hides the window until the job ends; Escape hides it and lets the export run to its own end.
// What the end means for the user is said by the owner when the job's `finished` comes.
//
// Threads: GUI thread. Ownership: a child of `parent`; the job is borrowed and must outlive the
// dialog.

#include <QDialog>

#include "export/avi/export_worker.h"

class QLabel;
class QProgressBar;

namespace tarnwell::app {

class ExportJob;

class ExportProgressDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kBarSteps = 1000;

    ExportProgressDialog(ExportJob& job, QWidget* parent = nullptr);

    // Whether the user closed the window to cancel the export.
    bool CancelRequested() const { return m_cancelRequested; }

    QString UpperLine() const;
    QString LowerLine() const;
    int BarValue() const;

  signals:
    // Escape hid the window; the export goes on.
    void hiddenByEscape();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void ShowProgress(const avi::ExportProgress& progress);

    ExportJob& m_job;
    QLabel* m_upper = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_lower = nullptr;
    bool m_cancelRequested = false;
};

}  // namespace tarnwell::app
