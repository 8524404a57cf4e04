/*
 * Takes a channel from its recorded span, through the questions about range and target, to a
 * running export, and then reports how that ended. Convert asks in a fixed order and returns at
 * the first refusal; the job starts and the progress window opens only after the last answer. The
 * job's `finished` signal leads to OnFinished, which takes the window down, tells the outcome
 * unless m_quiet is set, and emits exportEnded last. The window refers to the job, so it must go
 * before the job is destroyed.
 */
#include "app/dialogs/export_progress/avi_export_controller.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>
#include <filesystem>

#include "app/dialogs/export_progress/export_progress_dialog.h"
#include "app/dialogs/export_range/export_range_dialog.h"
#include "base/prompts/prompter.h"
#include "base/texts.h"
#include "export/manifest/frame_manifest.h"
#include "export/texts.h"
#include "ssf/search/file_time_range.h"

namespace tarnwell::app {
namespace {

// The text itself is the lookup key in the "avi" context. Qt returns the key when no translation
// is found, so an error text without an entry is still shown as it was written.
QString Avi(const std::string& text) {
    return QCoreApplication::translate("avi", text.c_str());
}

QString Caption() {
    return QCoreApplication::translate("app", kTextProgramTitle);
}

// Every file of the result, one a line, then the manifest beside them when one was written.
QString FileLines(const avi::ExportResult& result) {
    QStringList lines;
    for (const auto& file : result.files) lines << QString::fromStdString(file.string());
    if (!result.files.empty()) {
        // The manifest names derive from the first file without its extension: /v/clip.avi gives
        // the base /v/clip. Only manifests present on disk are listed, so an export that left none
        // shows just its own files.
        const std::filesystem::path& first = result.files.front();
        const std::filesystem::path base = first.parent_path() / first.stem();
        for (const std::filesystem::path& file :
             {manifest::ManifestPath(base), manifest::FramesCsvPath(base)})
            if (std::filesystem::exists(file)) lines << QString::fromStdString(file.string());
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// The range dialog and the folder opener start out as the real modal dialog and the desktop's file
// manager; the setters replace them. The part limit is read from a default-constructed request, so
// its default value stays defined in one place.
AviExportController::AviExportController(Prompter& prompter, QWidget* view)
    : QObject(view),
      m_prompter(prompter),
      m_view(view),
      m_runRange([](ExportRangeDialog& dialog) { return dialog.exec() == QDialog::Accepted; }),
      m_openFolder(
          [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }),
      m_partLimit_bytes(avi::ExportRequest{}.partLimit_bytes),
      m_lastFolder(QDir::homePath()) {
    connect(&m_job, &ExportJob::finished, this, &AviExportController::OnFinished);
}

// Destroying the controller during an export ends it without a word: the job's destructor joins
// the worker but emits no `finished`, so neither a message nor exportEnded follows. Call
// CancelAndWait first where exportEnded has to be heard.
AviExportController::~AviExportController() {
    // The window borrows the job: it goes first; the job then cancels and waits for its worker.
    delete m_progress.data();
}

void AviExportController::Convert(const ExportChannel& channel,
                                  const std::optional<std::string>& password) {
    if (m_job.Running()) {
        // The window was hidden by Escape: bring it back instead of starting a second export.
        if (m_progress) {
            m_progress->show();
            m_progress->raise();
            m_progress->activateWindow();
        }
        return;
    }
    ssf::FileTimeRange range;
    // The empty path is tested first, so a channel with nothing open gets the same warning without
    // a read being tried.
    if (channel.path.isEmpty() ||
        ssf::ReadFileTimeRange(channel.path.toStdString(), range) != ssf::TimeRangeResult::kRead) {
        m_prompter.Warn(m_view, Caption(), tr("Cannot AVI Converting!"));
        return;
    }
    ExportRangeDialog dialog(m_view);
    dialog.SetRecording(
        range.start_s, range.end_s,
        QStringLiteral("%1 ~ %2").arg(QString::fromStdString(ssf::WallClockText(range.start_s)),
                                      QString::fromStdString(ssf::WallClockText(range.end_s))));
    if (!m_runRange(dialog)) return;

    const ExportFormat format = dialog.Format();
    const QString target = AskTarget(QFileInfo(channel.path).completeBaseName(), format);
    if (target.isEmpty()) return;

    // The range counts from the recording's start date and time in the file header.
    avi::ExportRequest request;
    request.source = channel.path.toStdString();
    request.target = target.toStdString();
    // Dialog times are whole seconds on the same clock as base_s, while the request wants
    // milliseconds from base_s. The end gets 999 more so that the chosen last second is exported
    // in full: with base_s 1000 and a choice of 1010 to 1020, the range is 10000 to 20999.
    request.rangeStart_ms =
        static_cast<std::uint32_t>((dialog.ChosenStart_s() - range.base_s) * 1000);
    request.rangeEnd_ms =
        static_cast<std::uint32_t>((dialog.ChosenEnd_s() - range.base_s) * 1000 + 999);
    request.includeAudio = dialog.IncludeAudio();
    request.realTime = dialog.RealTime();
    request.partLimit_bytes = m_partLimit_bytes;
    request.password = password;
    // The job must start before the window is made, because the window's constructor reads the
    // request and the first progress that Start stores. Worker reports are queued to this thread,
    // so none is delivered before the window has connected.
    if (!m_job.Start(request, format)) return;

    m_progress = new ExportProgressDialog(m_job, m_view);
    m_progress->show();
}

// Loops until the user cancels, names a file that does not exist, or agrees to replace one that
// does. The last folder is remembered only for an accepted name, so a cancelled prompt leaves the
// next suggestion unchanged.
QString AviExportController::AskTarget(const QString& suggestedBase, ExportFormat format) {
    const QString extension =
        format == ExportFormat::kEvidence ? QStringLiteral(".mkv") : QStringLiteral(".avi");
    FilePrompt prompt;
    prompt.title = tr("Save As");
    prompt.directory = QDir(m_lastFolder).filePath(suggestedBase + extension);
    prompt.filters = QStringList{format == ExportFormat::kEvidence ? tr("Matroska File (*.mkv)")
                                                                   : tr("AVI File (*.avi)")};
    prompt.confirmOverwrite = false;  // asked below, for the name the file really gets
    for (;;) {
        const std::optional<SaveFileAnswer> answer = m_prompter.SaveFile(m_view, prompt);
        if (!answer || answer->path.isEmpty()) return {};
        QString path = answer->path;
        // The comparison ignores case, and a different extension is kept as part of the name: for
        // an AVI export "clip" becomes "clip.avi", "clip.AVI" stays, and "clip.mkv" becomes
        // "clip.mkv.avi". This has to come before the existence check, which must look at the
        // final name.
        if (!path.endsWith(extension, Qt::CaseInsensitive)) path.append(extension);
        if (QFileInfo::exists(path) &&
            !m_prompter.AskYesNo(m_view, Caption(),
                                 tr("%1 already exists.\nDo you want to replace it?")
                                     .arg(QDir::toNativeSeparators(path)))) {
            // After a No the prompt opens again on the refused name, so the user can edit it
            // instead of typing it anew.
            prompt.directory = path;
            continue;
        }
        m_lastFolder = QFileInfo(path).absolutePath();
        return path;
    }
}

void AviExportController::CancelAndWait() {
    if (!m_job.Running()) return;
    // The job emits `finished` on this thread from within its CancelAndWait, so OnFinished runs
    // while the flag is set. Clearing the flag afterwards lets later exports report their end
    // again.
    m_quiet = true;
    m_job.CancelAndWait();  // `finished` has been handled when this returns
    m_quiet = false;
}

void AviExportController::OnFinished(const avi::ExportResult& result) {
    // This has to be read before the window is let go below, since the request to cancel is
    // recorded only there. Without a window it counts as not cancelled by the user.
    const bool userCancelled = m_progress && m_progress->CancelRequested();
    if (m_progress) {
        m_progress->hide();
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    if (!m_quiet) {
        // Both conditions are needed: an export that was already complete when the user cancelled
        // is still told as complete, by its outcome.
        if (userCancelled && result.outcome == exporting::ExportOutcome::kCancelled) {
            TellCancelled(result);
        } else {
            Tell(result);
        }
    }
    // Emitted after the message has been answered, and also when m_quiet suppressed it, so a
    // listener hears of each concluded export once.
    emit exportEnded(result);
}

void AviExportController::TellCancelled(const avi::ExportResult& result) {
    QString text = Avi(m_job.Format() == ExportFormat::kEvidence ? exporting::kTextExportCanceled
                                                                 : exporting::kTextConvertCanceled);
    // A cancel that left no file gives only the first sentence, without the heading for kept
    // parts.
    if (!result.files.empty()) {
        text.append("\n\n")
            .append(tr("The part written until then is kept:"))
            .append('\n')
            .append(FileLines(result));
    }
    m_prompter.Inform(m_view, Caption(), text);
}

void AviExportController::Tell(const avi::ExportResult& result) {
    switch (result.outcome) {
        case exporting::ExportOutcome::kComplete: {
            QString text = Avi(exporting::kTextConvertComplete);
            text.append("\n\n");
            // The count is mentioned only for a split export; a single file is just listed.
            if (result.files.size() > 1) {
                text.append(Avi(exporting::kTextSplitIntoFiles).arg(result.files.size()))
                    .append('\n');
            }
            text.append(FileLines(result)).append("\n\n").append(tr("Open the folder?"));
            MessagePrompt prompt{PromptIcon::kInformation, Caption(), text,
                                 PromptButton::kYes | PromptButton::kNo, PromptButton::kNo};
            // The folder opened is that of the first file. The check for an empty list guards
            // front(), which has no defined result on an empty vector.
            if (m_prompter.Message(m_view, prompt) == PromptButton::kYes && !result.files.empty()) {
                m_openFolder(QString::fromStdString(result.files.front().parent_path().string()));
            }
            return;
        }
        case exporting::ExportOutcome::kPartial:
            m_prompter.Warn(m_view, Caption(), Avi(result.error) + "\n\n" + FileLines(result));
            return;
        case exporting::ExportOutcome::kCancelled:
            TellCancelled(result);
            return;
        // A failure and an export that produced nothing share one message with the result's error
        // text; files finished before the failure are added when there are some.
        case exporting::ExportOutcome::kFailed:
        case exporting::ExportOutcome::kNothing: {
            QString text = m_job.Format() == ExportFormat::kEvidence
                               ? tr("The export failed: %1").arg(Avi(result.error))
                               : tr("The AVI conversion failed: %1").arg(Avi(result.error));
            if (!result.files.empty()) text.append("\n\n").append(FileLines(result));
            MessagePrompt prompt{PromptIcon::kCritical, Caption(), text};
            m_prompter.Message(m_view, prompt);
            return;
        }
    }
}

}  // namespace tarnwell::app
