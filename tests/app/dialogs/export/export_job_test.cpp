// The export job: progress reaches the GUI coalesced and newest-last, the GUI thread stays free
// while the worker runs, and the job counts as running until its worker has really ended.

#include "app/dialogs/export_progress/export_job.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <thread>

#include "support/wait_until.h"

namespace tarnwell::app {
namespace {

using test::WaitUntil;

TEST(ExportJob, ProgressIsCoalescedAndTheNewestArrivesLast) {
    ExportJob job;
    std::atomic<bool> release{false};
    constexpr std::uint32_t kReports = 20000;
    job.SetRunner([&](const avi::ExportRequest& request, const std::atomic<bool>&,
                      const avi::ExportProgressFn& progress) {
        for (std::uint32_t i = 1; i <= kReports; ++i)
            progress({request.rangeStart_ms, request.rangeEnd_ms, i, "", 1 + i / 10000});
        // Holds on until the test has seen the GUI thread run while the worker is still busy.
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        avi::ExportResult r;
        r.outcome = avi::ExportOutcome::kComplete;
        r.videoFrames = kReports;
        return r;
    });
    std::vector<std::uint32_t> seen;
    int finishedCount = 0;
    QObject::connect(&job, &ExportJob::progressChanged,
                     [&](const avi::ExportProgress& p) { seen.push_back(p.position_ms); });
    QObject::connect(&job, &ExportJob::finished, [&](const avi::ExportResult& r) {
        ++finishedCount;
        EXPECT_EQ(r.videoFrames, kReports);
        EXPECT_FALSE(job.Running());  // the worker has ended when this is heard
    });
    avi::ExportRequest request;
    request.rangeEnd_ms = kReports;
    ASSERT_TRUE(job.Start(request));
    EXPECT_FALSE(job.Start(request)) << "a second export while one runs";

    // The GUI thread keeps running its events while the worker is busy.
    ASSERT_TRUE(WaitUntil([&] { return job.LastProgress().position_ms == kReports; }));
    ASSERT_TRUE(WaitUntil([&] { return !seen.empty() && seen.back() == kReports; }));
    EXPECT_TRUE(job.Running());
    EXPECT_EQ(finishedCount, 0);
    release.store(true);
    ASSERT_TRUE(WaitUntil([&] { return finishedCount == 1; }));
    // Far fewer updates than reports, in order, none repeated out of order.
    EXPECT_LT(seen.size(), kReports / 2);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(job.Result().outcome, avi::ExportOutcome::kComplete);
}

TEST(ExportJob, CancelAndWaitEndsTheWorkerAndReportsTheEndBeforeReturning) {
    ExportJob job;
    std::atomic<bool> started{false};
    job.SetRunner([&](const avi::ExportRequest&, const std::atomic<bool>& cancel,
                      const avi::ExportProgressFn&) {
        started.store(true);
        while (!cancel.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        avi::ExportResult r;
        r.outcome = avi::ExportOutcome::kCancelled;
        return r;
    });
    int finishedCount = 0;
    QObject::connect(&job, &ExportJob::finished,
                     [&](const avi::ExportResult&) { ++finishedCount; });
    ASSERT_TRUE(job.Start({}));
    ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
    job.CancelAndWait();
    EXPECT_FALSE(job.Running());
    EXPECT_EQ(finishedCount, 1);
    EXPECT_EQ(job.Result().outcome, avi::ExportOutcome::kCancelled);
    // The worker's own end notice, still queued, does not report the end a second time, nor
    // does it touch a second export started at once.
    std::atomic<bool> secondRelease{false};
    job.SetRunner(
        [&](const avi::ExportRequest&, const std::atomic<bool>&, const avi::ExportProgressFn&) {
            while (!secondRelease.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return avi::ExportResult{avi::ExportOutcome::kComplete, {}, {}, 0, 0, 0, {}};
        });
    ASSERT_TRUE(job.Start({}));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(job.Running());
    EXPECT_EQ(finishedCount, 1);
    secondRelease.store(true);
    ASSERT_TRUE(WaitUntil([&] { return finishedCount == 2; }));
    EXPECT_EQ(job.Result().outcome, avi::ExportOutcome::kComplete);
}

}  // namespace
}  // namespace tarnwell::app
