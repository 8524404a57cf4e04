#pragma once
// AviExportController: the "AVI Convert" command of the main view, from the chosen channel to the
// user's last word on the export. It reads the channel's recorded span, runs the range dialog
// (where the user may choose the evidence export, MKV, instead of the AVI), asks for the target
// file, starts the export job with its progress window, and when the job ends tells the user what
// came of it (every export leaves its hash manifest, NAME.sha256 and NAME.frames.csv, beside it):
//   complete   "Convert Complete!" with every file written, offering to open their folder;
//   partial    a warning: where reading stopped, and the file that holds the export up to there;
//   failed     the reason (and the files completed before the failure, if any);
//   cancelled  "AVI conversion was canceled." ("The export was canceled." for the evidence
//              export) when the user cancelled in the progress window, with the files that keep
//              what was written until then (their manifest marks them as partial).
// A channel whose span cannot be read gives "Cannot AVI Converting!" and starts nothing. The
// typed name always gets ".avi" (".mkv" for the evidence export), and the overwrite question is
// asked for that real target.
//
// While an export runs (Running(), true until its worker has really ended), "AVI Convert" only
// brings the progress window back; Power (CancelAndWait, once the user has agreed, or a signal to
// end) cancels it and waits until the worker has finished its file, saying nothing.
//
// Threads: GUI thread; the export itself runs on the job's worker. Ownership: the view owns the
// controller; the controller owns the job and the progress window; the prompter is borrowed.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "app/dialogs/export_progress/export_job.h"
#include "app/dialogs/export_progress/export_progress_dialog.h"

class QWidget;

namespace tarnwell::app {

class ExportRangeDialog;
class Prompter;

// The channel an export is made from, as the view knows it.
struct ExportChannel {
    QString path;     // its backup file; empty when the channel has nothing open
    int channel = 0;  // from 1
};

class AviExportController : public QObject {
    Q_OBJECT

  public:
    // Runs the range dialog; true on OK. The default runs it modally.
    using RangeDialogRunner = std::function<bool(ExportRangeDialog& dialog)>;
    // Shows a folder in the desktop's file manager.
    using FolderOpener = std::function<void(const QString& folder)>;

    AviExportController(Prompter& prompter, QWidget* view);
    ~AviExportController() override;

    // The "AVI Convert" command; `password` is the one the channel's recording was opened with,
    // when it asked for one (the evidence export checks it).
    void Convert(const ExportChannel& channel,
                 const std::optional<std::string>& password = std::nullopt);
    bool Running() const { return m_job.Running(); }
    // The program is ending: cancel a running export and wait until its file is finished.
    void CancelAndWait();

    ExportJob& Job() { return m_job; }
    // The progress window of the running export; null when none.
    ExportProgressDialog* ProgressDialog() const { return m_progress; }

    void SetRangeDialogRunner(RangeDialogRunner runner) { m_runRange = std::move(runner); }
    void SetFolderOpener(FolderOpener opener) { m_openFolder = std::move(opener); }
    // The size no AVI file grows past (the writer's own limit by default).
    void SetPartLimit(std::uint64_t bytes) { m_partLimit_bytes = bytes; }

  signals:
    // The user has been told how the export ended (or, at Power, nothing was said).
    void exportEnded(const tarnwell::avi::ExportResult& result);

  private:
    // The target the user chose, with ".avi" and the overwrite question settled; empty on Cancel.
    QString AskTarget(const QString& suggestedBase, ExportFormat format);
    void OnFinished(const avi::ExportResult& result);
    void Tell(const avi::ExportResult& result);
    void TellCancelled(const avi::ExportResult& result);

    Prompter& m_prompter;
    QWidget* m_view;
    ExportJob m_job;
    QPointer<ExportProgressDialog> m_progress;
    RangeDialogRunner m_runRange;
    FolderOpener m_openFolder;
    std::uint64_t m_partLimit_bytes;
    QString m_lastFolder;
    bool m_quiet = false;  // the program is ending: the end of the export is not told
};

}  // namespace tarnwell::app
