/*
 * Runs one export on a worker thread and brings its progress and result back to the GUI thread.
 * The worker leaves progress in a locked slot and its result in m_workerResult, then posts calls
 * that carry the export's generation number. Conclude is the one place that joins the worker and
 * publishes the result, whether reached from the worker's post or from CancelAndWait.
 */
#include "app/dialogs/export_progress/export_job.h"

#include <QMetaObject>

namespace tarnwell::app {

ExportJob::ExportJob(QObject* parent)
    : QObject(parent), m_runner(&avi::RunExport), m_evidenceRunner(&RunEvidenceWithManifest) {
    qRegisterMetaType<exporting::ExportProgress>();
    qRegisterMetaType<avi::ExportResult>();
}

ExportJob::~ExportJob() {
    m_cancel.store(true);
    if (m_worker.joinable()) m_worker.join();
}

bool ExportJob::Start(const avi::ExportRequest& request, ExportFormat format) {
    // m_running turns false only after Conclude has joined the worker. The thread assignment below
    // relies on that, since assigning to a std::thread that is still joinable ends the program.
    if (m_running) return false;
    m_request = request;
    m_format = format;
    m_result = {};
    m_workerResult = {};
    m_cancel.store(false);
    {
        std::lock_guard lock(m_progressLock);
        // The position begins at the range's start with part 1, so a window opened before the
        // first report shows an empty bar and the first file.
        m_progress = {request.rangeStart_ms, request.rangeEnd_ms, request.rangeStart_ms, "", 1};
    }
    m_progressPosted.store(false);
    m_running = true;
    const unsigned generation = ++m_generation;
    Runner runner;
    if (format == ExportFormat::kEvidence) {
        runner = m_evidenceRunner;
    } else {
        runner = [engine = m_runner](const avi::ExportRequest& r, const std::atomic<bool>& cancel,
                                     const exporting::ExportProgressFn& progress) {
            return RunAviWithManifest(r, cancel, progress, engine);
        };
    }
    m_worker = std::thread([this, request, runner = std::move(runner), generation] {
        auto report = [this, generation](const exporting::ExportProgress& p) {
            {
                std::lock_guard lock(m_progressLock);
                m_progress = p;
            }
            // One update in the GUI's queue is enough: it reads the newest state when it runs.
            if (!m_progressPosted.exchange(true)) {
                QMetaObject::invokeMethod(this, "OnProgressPosted", Qt::QueuedConnection,
                                          Q_ARG(unsigned, generation));
            }
        };
        // Written without a lock: the GUI thread reads it only after the join, which orders the
        // two accesses.
        m_workerResult = runner(request, m_cancel, report);
        QMetaObject::invokeMethod(this, "OnWorkerEnded", Qt::QueuedConnection,
                                  Q_ARG(unsigned, generation));
    });
    return true;
}

void ExportJob::Cancel() {
    if (m_running) m_cancel.store(true);
}

void ExportJob::CancelAndWait() {
    if (!m_running) return;
    m_cancel.store(true);
    Conclude();
}

exporting::ExportProgress ExportJob::LastProgress() const {
    std::lock_guard lock(m_progressLock);
    return m_progress;
}

void ExportJob::OnProgressPosted(unsigned generation) {
    // The flag is left alone here because it now belongs to a newer export, and Start has already
    // reset it.
    if (generation != m_generation) return;  // an export concluded before this arrived
    // Cleared before the slot is read, so a report arriving during the read posts another update
    // and the newest state is not lost.
    m_progressPosted.store(false);
    if (m_running) emit progressChanged(LastProgress());
}

void ExportJob::OnWorkerEnded(unsigned generation) {
    if (generation == m_generation) Conclude();
}

void ExportJob::Conclude() {
    if (!m_running) return;  // already concluded by CancelAndWait
    if (m_worker.joinable()) m_worker.join();
    m_result = std::move(m_workerResult);
    // Cleared before the signals, so a slot connected to `finished` already sees Running() false
    // and may start the next export.
    m_running = false;
    emit progressChanged(LastProgress());
    emit finished(m_result);
}

}  // namespace tarnwell::app
