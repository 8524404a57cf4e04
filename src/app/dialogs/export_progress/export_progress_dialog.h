#pragma once
// ExportProgressDialog: the modeless "Tarnwell" window that follows a running export: the file
// being written on the upper line ("c1384"), the progress bar following the frame time ("c1382",
// 0..1000 of the range) and the status on the lower line ("c1231": "Water Marking...", or the
// number of the file being written once the export has gone on into a second file).
//
// It only shows and asks: its Cancel button ("cancel"), Escape and closing it (the caption's
// close button) all ask the job to cancel and hide the window until the job ends; the job
// finishes the file with what it wrote. What the end means for the user is said by the owner
// when the job's `finished` comes.
//
// Threads: GUI thread. Ownership: a child of `parent`; the job is borrowed and must outlive the
// dialog.

#include <QDialog>

#include "export/avi/export_worker.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tarnwell::app {

class ExportJob;

class ExportProgressDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr int kBarSteps = 1000;

    ExportProgressDialog(ExportJob& job, QWidget* parent = nullptr);

    // Whether the user cancelled the export (Cancel, Escape or the window closed).
    bool CancelRequested() const { return m_cancelRequested; }
    QPushButton* CancelButton() const { return m_cancel; }

    QString UpperLine() const;
    QString LowerLine() const;
    int BarValue() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void ShowProgress(const exporting::ExportProgress& progress);

    ExportJob& m_job;
    QLabel* m_upper = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_lower = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_cancelRequested = false;
};

}  // namespace tarnwell::app
