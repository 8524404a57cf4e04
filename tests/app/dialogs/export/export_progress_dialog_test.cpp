// The progress window shows what the worker reports: the file being written (numbered once the
// export goes on into a further file), the bar along the range, "Water Marking..." at the end.

#include "app/dialogs/export_progress/export_progress_dialog.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <atomic>
#include <thread>

#include "app/dialogs/export_progress/export_job.h"
#include "base/languages/language.h"
#include "support/qstring_printer.h"
#include "support/wait_until.h"

namespace tarnwell::app {
namespace {

TEST(ExportProgressDialog, ShowsTheFileTheBarAndTheStatusTheWorkerReports) {
    struct Step {
        std::uint32_t position_ms;
        const char* status;
        std::uint32_t part;
        const char* upper;
        int bar;
        const char* lower;
    };
    const Step steps[] = {
        {10000, "", 1, "/cases/c17.avi", 0, " "},
        {25000, "", 1, "/cases/c17.avi", 250, " "},
        {40000, "", 3, "/cases/c17_3.avi", 500, "file 3"},
        {64000, "Water Marking...", 1, "/cases/c17.avi", 900, "Water Marking..."},
        {90000, "", 1, "/cases/c17.avi", 1000, " "},  // past the end: a full bar
    };
    ExportJob job;
    std::atomic<int> next{-1};
    std::atomic<int> shown{-1};
    job.SetRunner([&](const avi::ExportRequest& r, const std::atomic<bool>& cancel,
                      const exporting::ExportProgressFn& progress) {
        for (int i = 0; i < int(std::size(steps)); ++i) {
            // One step at a time: the test lets the next go once it has seen this one.
            while (next.load() < i && !cancel.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            progress({r.rangeStart_ms, r.rangeEnd_ms, steps[i].position_ms, steps[i].status,
                      steps[i].part});
            shown.store(i);
        }
        return avi::ExportResult{exporting::ExportOutcome::kComplete, {}, {}, 0, 0, 0, {}};
    });
    avi::ExportRequest request;
    request.target = "/cases/c17.avi";
    request.rangeStart_ms = 10000;
    request.rangeEnd_ms = 70000;
    ASSERT_TRUE(job.Start(request));
    ExportProgressDialog dialog(job);
    EXPECT_EQ(dialog.windowTitle(), "Tarnwell");
    for (int i = 0; i < int(std::size(steps)); ++i) {
        SCOPED_TRACE(i);
        next.store(i);
        const Step& s = steps[i];
        ASSERT_TRUE(test::WaitUntil([&] {
            return shown.load() >= i && dialog.BarValue() == s.bar && dialog.LowerLine() == s.lower;
        })) << dialog.BarValue()
            << " " << dialog.LowerLine().toStdString();
        EXPECT_EQ(dialog.UpperLine(), s.upper);
    }
    ASSERT_TRUE(test::WaitUntil([&] { return !job.Running(); }));
}

// The lower line's texts come from the export engine's table: they follow the user's language as
// the window's own texts (its Cancel button) do.
TEST(ExportProgressDialog, TheLowerLineIsInTheUsersLanguage) {
    const struct {
        Language language;
        const char* part2;
        const char* marking;
        const char* cancel;
    } kCases[] = {
        {Language::kJapanese, "ファイル 2", "透かしを入れています...", "キャンセル"},
        {Language::kKorean, nullptr, nullptr, "취소"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(LanguageCode(c.language).toStdString());
        Translations translations;
        ASSERT_TRUE(translations.Install(c.language));
        std::atomic<bool> shown{false};
        ExportJob job;
        job.SetRunner([&](const avi::ExportRequest& r, const std::atomic<bool>& cancel,
                          const exporting::ExportProgressFn& progress) {
            progress({r.rangeStart_ms, r.rangeEnd_ms, 1000, "Water Marking...", 2});
            while (!cancel.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return avi::ExportResult{exporting::ExportOutcome::kCancelled, {}, {}, 0, 0, 0, {}};
        });
        avi::ExportRequest request;
        request.target = "/cases/c17.avi";
        request.rangeEnd_ms = 60000;
        ASSERT_TRUE(job.Start(request));
        ExportProgressDialog dialog(job);
        ASSERT_TRUE(test::WaitUntil([&] { return dialog.LowerLine().size() > 1; }));
        const QString line = dialog.LowerLine();
        EXPECT_EQ(dialog.UpperLine(), "/cases/c17_2.avi");
        if (c.part2 != nullptr) {
            EXPECT_EQ(line, QString::fromUtf8(c.marking) + ' ' + QString::fromUtf8(c.part2));
        }
        // No English word is left in the line.
        EXPECT_FALSE(line.contains("file")) << line.toStdString();
        EXPECT_FALSE(line.contains("Water")) << line.toStdString();
        ASSERT_NE(dialog.CancelButton(), nullptr);
        EXPECT_EQ(dialog.CancelButton()->text(), QString::fromUtf8(c.cancel));
        job.CancelAndWait();
    }
}

}  // namespace
}  // namespace tarnwell::app
