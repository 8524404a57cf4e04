#pragma once
// ExportJob: one export (AVI or evidence) at a time, run on its own worker thread, for the main
// view that owns it. The GUI thread starts it, may cancel it and hears of it only through queued
// signals: progress is coalesced (a worker that reports faster than the GUI reads posts at most one
// update at a time, and the GUI always reads the newest state), and `finished` comes once the
// worker has really ended and been joined, so Running() is true exactly until then.
//
// Threads: every member function and every signal on the GUI thread (the thread that made the
// job). The worker only writes the shared progress slot under its lock and posts to the GUI; it
// never waits for the GUI thread, so the GUI may block on it (WaitForEnd) without deadlock.
// Ownership: the job owns its worker thread; destroying it cancels the export and waits for the
// worker to finish its file.

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "app/dialogs/export_progress/export_runs.h"
#include "export/avi/export_worker.h"

namespace tarnwell::app {

class ExportJob : public QObject {
    Q_OBJECT

  public:
    // What an AVI export runs: the engine's loop by default; tests may put a scripted one in.
    // Either way the job writes the hash manifest beside the files it leaves.
    using Runner = AviEngine;
    // What an evidence export runs, manifest included (RunEvidenceWithManifest by default).
    using EvidenceRunner = AviEngine;

    explicit ExportJob(QObject* parent = nullptr);
    ~ExportJob() override;

    void SetRunner(Runner runner) { m_runner = std::move(runner); }
    void SetEvidenceRunner(EvidenceRunner runner) { m_evidenceRunner = std::move(runner); }

    // Starts the export; false (and nothing started) while another one runs.
    bool Start(const avi::ExportRequest& request, ExportFormat format = ExportFormat::kAvi);
    ExportFormat Format() const { return m_format; }
    // From Start until `finished` has been emitted.
    bool Running() const { return m_running; }
    // Asks the worker to stop at its next record; it still finishes the file it writes.
    void Cancel();
    bool CancelRequested() const { return m_cancel.load(); }
    // Cancels and blocks until the worker has ended (the program is ending); `finished` is
    // emitted before this returns when an export ran.
    void CancelAndWait();

    // The newest progress the worker reported.
    avi::ExportProgress LastProgress() const;
    // The last export's result; valid once `finished` has been emitted.
    const avi::ExportResult& Result() const { return m_result; }
    const avi::ExportRequest& Request() const { return m_request; }

  signals:
    void progressChanged(const tarnwell::avi::ExportProgress& progress);
    void finished(const tarnwell::avi::ExportResult& result);

  private:
    // Posted by the worker of export number `generation`; stale posts are ignored. Posted by
    // name, so that the whole post is made inside Qt (whose queue orders it).
    Q_INVOKABLE void OnProgressPosted(unsigned generation);
    Q_INVOKABLE void OnWorkerEnded(unsigned generation);
    // Joins the worker and emits `finished`, once per export.
    void Conclude();

    Runner m_runner;
    EvidenceRunner m_evidenceRunner;
    avi::ExportRequest m_request;
    ExportFormat m_format = ExportFormat::kAvi;
    avi::ExportResult m_result;
    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
    bool m_running = false;
    unsigned m_generation = 0;  // GUI thread: counts the exports started

    // The worker's newest report, handed over under the lock; `m_progressPosted` keeps at most
    // one update in the GUI's queue.
    mutable std::mutex m_progressLock;
    avi::ExportProgress m_progress;
    std::atomic<bool> m_progressPosted{false};
    // What the worker hands back when it ends, read by the GUI after the join.
    avi::ExportResult m_workerResult;
};

}  // namespace tarnwell::app

Q_DECLARE_METATYPE(tarnwell::avi::ExportProgress)
Q_DECLARE_METATYPE(tarnwell::avi::ExportResult)
