// The export dialogs driven as a user drives them, through the scripted prompter, on generated
// backups: the range dialog's rules, then whole exports — completed, cancelled (Cancel, Escape,
// the close button), failed, cut short, split into parts, and ended by Power — checked with
// FFmpeg's tools and the program's own watermark check.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "app/dialogs/export_progress/avi_export_controller.h"
#include "app/dialogs/export_progress/export_progress_dialog.h"
#include "app/dialogs/export_range/export_range_dialog.h"
#include "base/languages/language.h"
#include "dialogs/dialog_test_support.h"
#include "export/texts.h"
#include "ssf/search/file_time_range.h"
#include "support/cli_runner.h"
#include "support/qstring_printer.h"
#include "support/scripted_prompter.h"
#include "support/scripted_prompts.h"
#include "support/wait_until.h"

namespace tarnwell::app {
namespace {

using test::Control;
using test::FfmpegDecodeAll;
using test::Q;
using test::RunShell;
using test::RunTool;
using test::SsfgenFile;
using test::TempDir;
using test::WaitUntil;

// Gives a clock time as plain seconds with no time zone applied. The results are compared directly
// with the pickers' toSecsSinceEpoch().
std::int64_t Wall(int y, int mo, int d, int h, int mi, int s) {
    return ssf::WallClockSeconds(y, mo, d, h, mi, s);
}

// Each case gets a dialog of its own, so no picker state carries over. The rule checked is that
// the start may go up to one second before the recording's end and the end down to one second
// after its start. A one-second recording leaves no such gap, so all four limits fall on that
// second.
TEST(ExportRangeDialog, PickersFollowTheRecordingsRules) {
    // Ten seconds before midnight, so a recording that ends at s + 30 ends at 00:00:20 the next
    // day and the pickers have to cross the date.
    const std::int64_t s = Wall(2026, 3, 1, 23, 59, 50);
    struct Case {
        const char* what;
        std::int64_t start, end;  // the recording
        // Real values are seconds counted from 1970 and so large positive numbers, which leaves -1
        // free to mean that the picker is not touched.
        std::int64_t setStart;    // the start picker moved here (-1: left alone)
        std::int64_t wantStart, wantEnd;
        std::int64_t startMin, startMax, endMin, endMax;
    };
    // For the 30-second recording from 23:59:50 to 00:00:20, the start may lie between 23:59:50
    // and 00:00:19 and the end between 23:59:51 and 00:00:20. The limits are the same in the rows
    // that move the start, because they depend on the recording and not on the other picker.
    const Case cases[] = {
        {"one second", s, s, -1, s, s, s, s, s, s},
        {"past midnight", s, s + 30, -1, s, s + 30, s, s + 29, s + 1, s + 30},
        {"start moved onto the end", s, s + 30, s + 20, s + 20, s + 30, s, s + 29, s + 1, s + 30},
        {"start moved to the last second", s, s + 30, s + 29, s + 29, s + 30, s, s + 29, s + 1,
         s + 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportRangeDialog dialog;
        dialog.SetRecording(c.start, c.end, "info");
        auto* start = Control<QDateTimeEdit>(&dialog, "c1455");
        auto* end = Control<QDateTimeEdit>(&dialog, "c1456");
        ASSERT_TRUE(start && end);
        if (c.setStart >= 0) {
            // The end first sits on the start, then the start moves onto or past it.
            ExportRangeDialog::SetPickerSeconds(*end, c.start + 1);
            ExportRangeDialog::SetPickerSeconds(*start, c.setStart);
            // The end is pushed ahead of the start so that one second stays between them. With the
            // end at s + 1 and the start moved to s + 20, the end must now read s + 21.
            EXPECT_EQ(dialog.ChosenEnd_s(), c.setStart + 1);
            // Puts the end back to the recording's end, so that the checks below hold for moved
            // and untouched cases alike. In the last row the push has already brought it to s +
            // 30.
            ExportRangeDialog::SetPickerSeconds(*end, c.wantEnd);
        }
        // In the rows with -1 these two checks cover the defaults: SetRecording alone must select
        // the whole recording.
        EXPECT_EQ(dialog.ChosenStart_s(), c.wantStart);
        EXPECT_EQ(dialog.ChosenEnd_s(), c.wantEnd);
        EXPECT_EQ(start->minimumDateTime().toSecsSinceEpoch(), c.startMin);
        EXPECT_EQ(start->maximumDateTime().toSecsSinceEpoch(), c.startMax);
        EXPECT_EQ(end->minimumDateTime().toSecsSinceEpoch(), c.endMin);
        EXPECT_EQ(end->maximumDateTime().toSecsSinceEpoch(), c.endMax);
        EXPECT_EQ(Control<QLineEdit>(&dialog, "c1454")->text(), "info");
        // Shown as the recorder wrote it, whatever the zone the program runs in.
        EXPECT_EQ(start->text(),
                  QString::fromStdString(ssf::WallClockText(c.wantStart)).replace('-', '/'));
    }
}

// The pieces of one export as the view would run it.
struct Harness {
    TempDir& dir;
    // Declared before the controller, which is given a reference to it. Members are destroyed in
    // reverse order, so the prompter and the view outlive the controller.
    ScriptedPrompter prompter{test::FailTest()};
    QWidget view;
    AviExportController controller{prompter, &view};
    std::vector<QString> openedFolders;
    // One entry for each exportEnded signal, in the order heard. WaitEnded watches its size, and
    // the tests read outcomes, errors and file lists from the stored copies.
    std::vector<avi::ExportResult> ended;
    // The range the dialog is given; seconds from the recording's first key frame.
    int fromSecond = 0, toSecond = 2;
    // The two flags and the range are read when the range dialog runs, not when the harness is
    // built, so a test may set them at any time before it calls Convert.
    bool audio = false;
    bool evidence = false;  // the evidence export instead of the AVI

    // Replaces the two steps that would need a person or a desktop, the range dialog and the
    // opening of a folder, and records how exports end. The lambdas keep a pointer to this object,
    // so a harness must stay where it was built.
    explicit Harness(TempDir& d) : dir(d) {
        controller.SetRangeDialogRunner([this](ExportRangeDialog& dialog) {
            // The dialog opens with the start on the recording's first second. It is read before
            // any picker moves, because both offsets are counted from it.
            const std::int64_t first = dialog.ChosenStart_s();
            // The start is set before the end. Moving the start can push the end along, so setting
            // the end last is what makes the wanted range stick.
            ExportRangeDialog::SetPickerSeconds(*Control<QDateTimeEdit>(&dialog, "c1455"),
                                                first + fromSecond);
            ExportRangeDialog::SetPickerSeconds(*Control<QDateTimeEdit>(&dialog, "c1456"),
                                                first + toSecond);
            Control<QCheckBox>(&dialog, "c1452")->setChecked(audio);
            Control<QCheckBox>(&dialog, "evidence")->setChecked(evidence);
            // Stands for the user accepting the dialog, after which the controller goes on to ask
            // for the file name.
            return true;
        });
        controller.SetFolderOpener([this](const QString& f) { openedFolders.push_back(f); });
        QObject::connect(&controller, &AviExportController::exportEnded,
                         [this](const avi::ExportResult& r) { ended.push_back(r); });
    }
    // Compares for equality, so a surplus end that arrives before the check is not taken for
    // success but runs into the 60-second limit.
    bool WaitEnded(std::size_t count = 1) {
        return WaitUntil([&] { return ended.size() == count; }, std::chrono::seconds(60));
    }
    // The texts of every message box shown, in order.
    QStringList Messages() const {
        // The prompter's list also holds the save-file questions. They are left out here, so an
        // ordinary export has two asked prompts but one message.
        QStringList out;
        for (const auto& a : prompter.AskedPrompts())
            if (a.kind == ScriptedPrompter::Kind::kMessage) out << a.text;
        return out;
    }
};

// Checks the file in two independent ways: FFmpeg must decode all of it, and the program's own
// verify must call it original. A failed ASSERT leaves this helper and not the calling test, which
// then goes on with its next line.
void ExpectCleanAndOriginal(const TempDir& dir, const std::filesystem::path& avi) {
    SCOPED_TRACE(avi.string());
    ASSERT_TRUE(std::filesystem::exists(avi));
    const auto decoded = FfmpegDecodeAll(avi.string(), dir);
    EXPECT_EQ(decoded.status, 0);
    // The exit status is not enough, since FFmpeg can report damaged frames on its error output
    // and still end with 0.
    EXPECT_EQ(decoded.err, "");
    const auto verify = RunTool(CLI_PATH, "verify " + avi.string(), dir);
    EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
    EXPECT_NE(verify.out.find(exporting::kTextOriginal), std::string::npos);
}

// Searches subfolders too, because several tests export into folders below the temporary one.
void ExpectNoTemporaryFiles(const TempDir& dir) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.Path()))
        EXPECT_EQ(e.path().filename().string().find("_TMP_"), std::string::npos) << e.path();
}

// Has ffprobe decode and count the pictures instead of trusting a count stored in the file. Empty
// output, as from a file that cannot be opened, gives -1, which fails the caller's comparison
// instead of making std::stoi throw.
int VideoFrames(const TempDir& dir, const std::filesystem::path& avi) {
    const std::string out = RunShell(
                                "ffprobe -v error -count_frames -select_streams v "
                                "-show_entries stream=nb_read_frames -of csv=p=0 " +
                                    avi.string(),
                                dir)
                                .out;
    return out.empty() ? -1 : std::stoi(out);
}

TEST(AviExport, ACompletedExportIsCleanOriginalAndOffersItsFolder) {
    TempDir dir;
    // The recording begins two seconds before midnight, so the harness's default range, seconds 0
    // to 2, runs from 23:59:58 to 00:00:00 of the next day.
    const std::string src = SsfgenFile(SSFGEN_PATH, dir, "ch01.ssf",
                                       "--size 352x288 --fps 15 --audio ulaw --duration-ms 4000 "
                                       "--start '2026-03-01 23:59:58'");
    std::filesystem::create_directory(dir / "out");
    // An older file where the typed name really lands: the question names that file.
    dir.Write("out/case.avi", {1, 2, 3});
    Harness h(dir);
    h.audio = true;
    // The answers are used in the order given. The first name leads to the existing case.avi, and
    // refusing to replace it must bring the save question back, which then gets the second name.
    h.prompter.AnswerSaveFile(SaveFileAnswer{Q(dir / "out" / "case"), {}})
        .AnswerMessage(PromptButton::kNo)  // do not replace case.avi
        .AnswerSaveFile(SaveFileAnswer{Q(dir / "out" / "case.2026"), {}})
        .AnswerMessage(PromptButton::kYes);  // open the folder
    h.controller.Convert({Q(src), 1});
    // Checked straight after Convert, which returns while the export is still running in its
    // worker. The window must already be up at this point.
    ASSERT_TRUE(h.controller.Running());
    ASSERT_NE(h.controller.ProgressDialog(), nullptr);
    EXPECT_TRUE(h.controller.ProgressDialog()->isVisible());
    ASSERT_TRUE(h.WaitEnded());
    EXPECT_FALSE(h.controller.Running());
    EXPECT_EQ(h.controller.ProgressDialog(), nullptr);

    // The extension is added to the typed name. The ".2026" in it is not taken for an extension
    // and replaced.
    const auto target = dir / "out" / "case.2026.avi";
    const auto& asked = h.prompter.AskedPrompts();
    // Entry 0 is the first save question, 1 the question about replacing, 2 the second save
    // question and 3 the closing message.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_TRUE(asked[1].text.contains(Q(dir / "out" / "case.avi"))) << asked[1].text.toStdString();
    EXPECT_EQ(asked[1].buttons, PromptButton::kYes | PromptButton::kNo);
    EXPECT_TRUE(asked[3].text.startsWith("Convert Complete!")) << asked[3].text.toStdString();
    EXPECT_TRUE(asked[3].text.contains(Q(target))) << asked[3].text.toStdString();
    EXPECT_EQ(test::ReadAll(dir / "out" / "case.avi").size(), 3u) << "the refused file stays";
    EXPECT_EQ(h.openedFolders, std::vector<QString>{Q(dir / "out")});
    ExpectCleanAndOriginal(dir, target);
    // Seconds 0 to 2 of the recording, across midnight: three seconds at 15 pictures a second.
    EXPECT_EQ(VideoFrames(dir, target), 45);
    ExpectNoTemporaryFiles(dir);
}

// The engine's export, held after its first reported frame until the test lets it go; a cancel
// lets it go too. The hold only waits on atomics: the worker never waits for the GUI.
struct HeldExport {
    // Set by the worker once it is waiting. Together with release it is the whole exchange between
    // the test and the worker, and both are atomics because two threads use them.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // The returned function points back to this object, which therefore has to stay alive until
    // the export has ended.
    ExportJob::Runner Runner() {
        return [this](const avi::ExportRequest& request, const std::atomic<bool>& cancel,
                      const exporting::ExportProgressFn& progress) {
            // Belongs to one run of the export, so a job that ran this function again would be
            // held again.
            bool once = false;
            return avi::RunExport(request, cancel, [&](const exporting::ExportProgress& p) {
                // Passed on before the hold begins, so the window can show progress while the
                // worker stands still.
                progress(p);
                // The worker stops at the first report more than 500 ms into the range. For a
                // range from 08:00:00.000 that is the first one after 08:00:00.500, so a cancel
                // during the hold finds pictures to keep.
                if (once || p.position_ms <= request.rangeStart_ms + 500) return;
                once = true;
                held.store(true);
                // The cancel flag has to be watched here as well. CancelAndWait waits for the
                // worker while the test can no longer set release, so without it the two would
                // wait for each other.
                while (!release.load() && !cancel.load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        };
    }
};

// The progress window's Cancel button, Escape and its close button each stop the export: one
// message says so and names the part kept, a playable file whose manifest marks it as partial
// (which `verify` reports, still original); no "Convert Complete!" follows. "AVI Convert" while
// the cancelled export finishes its file brings the window back and starts nothing.
TEST(AviExport, CancelEscapeAndCloseStopTheExportKeepingThePart) {
    TempDir dir;
    const std::string src = SsfgenFile(SSFGEN_PATH, dir, "ch01.ssf",
                                       "--size 352x288 --duration-ms 4000 "
                                       "--start '2026-03-01 08:00:00'");
    struct Case {
        const char* what;
        const char* name;
        // Does what the user would do to the window. It runs on the test's thread while the worker
        // is held.
        std::function<void(ExportProgressDialog&)> cancel;
    };
    const Case cases[] = {
        {"the Cancel button", "b",
         [](ExportProgressDialog& d) {
             ASSERT_NE(d.CancelButton(), nullptr);
             EXPECT_TRUE(d.CancelButton()->isVisible());
             EXPECT_EQ(d.CancelButton()->text(), "Cancel");
             d.CancelButton()->click();
         }},
        {"Escape", "e",
         [](ExportProgressDialog& d) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             // Sent and not posted, so the key has been handled by the time this returns and the
             // checks after the cancel need no waiting.
             QCoreApplication::sendEvent(&d, &escape);
         }},
        {"the close button", "c", [](ExportProgressDialog& d) { d.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h(dir);
        h.toSecond = 3;
        HeldExport hold;
        h.controller.Job().SetRunner(hold.Runner());
        // Each case writes to a file name of its own in the shared folder, so no question about
        // replacing a file comes up and uses one of the answers.
        const auto target = dir / (std::string(c.name) + ".avi");
        h.prompter.AnswerSaveFile(SaveFileAnswer{Q(target), {}}).AnswerMessage(PromptButton::kOk);
        h.controller.Convert({Q(src), 1});
        // From here the export is known to be under way and unable to finish by itself, so the
        // cancel cannot come too late.
        ASSERT_TRUE(WaitUntil([&] { return hold.held.load(); }));
        ExportProgressDialog* progress = h.controller.ProgressDialog();
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->UpperLine(), Q(target));
        // The progress reaches the window through the event loop.
        EXPECT_TRUE(WaitUntil([&] { return progress->BarValue() > 0; }));
        c.cancel(*progress);
        // The request is noted and the window hidden at once, before the worker has ended. The
        // window pointer is not used after the wait below, since the controller drops its window
        // when the export ends.
        EXPECT_TRUE(h.controller.Job().CancelRequested());
        EXPECT_FALSE(progress->isVisible());
        ASSERT_TRUE(h.WaitEnded());
        EXPECT_EQ(h.ended[0].outcome, exporting::ExportOutcome::kCancelled);
        const std::string stem = dir.Path().string() + "/" + c.name;
        // Compares the whole list, so it also proves that there was a single message. The manifest
        // files share the video's stem: b.avi goes with b.sha256 and b.frames.csv.
        EXPECT_EQ(h.Messages(),
                  QStringList{"AVI conversion was canceled.\n\nThe part written until then is "
                              "kept:\n" +
                              Q(target) + "\n" + QString::fromStdString(stem + ".sha256") + "\n" +
                              QString::fromStdString(stem + ".frames.csv")});
        ExpectCleanAndOriginal(dir, target);
        const int frames = VideoFrames(dir, target);
        EXPECT_GT(frames, 0);
        // Seconds 0 to 3 are four seconds at 15 pictures each, 60 in all, so a cancelled file must
        // hold fewer.
        EXPECT_LT(frames, 60);
        const auto verify = RunTool(CLI_PATH, "verify " + target.string(), dir);
        // The last second chosen counts in full, which is why the requested end reads
        // 08:00:03.999. The text stops before the end of the written span, as that depends on
        // where the cancel struck.
        EXPECT_NE(verify.out.find("partial export: cancelled; requested 2026-03-01 08:00:00.000 ~ "
                                  "2026-03-01 08:00:03.999; written 2026-03-01 08:00:00.000 ~ "),
                  std::string::npos)
            << verify.out;
    }
    ExpectNoTemporaryFiles(dir);
}

// "AVI Convert" while an export runs with its window hidden brings the window back; nothing is
// asked and no second export starts.
TEST(AviExport, AviConvertDuringAnExportBringsItsWindowBack) {
    TempDir dir;
    const std::string src = SsfgenFile(SSFGEN_PATH, dir, "ch01.ssf",
                                       "--size 352x288 --duration-ms 4000 "
                                       "--start '2026-03-01 08:00:00'");
    Harness h(dir);
    h.toSecond = 3;
    HeldExport hold;
    h.controller.Job().SetRunner(hold.Runner());
    // No answer for a message box is queued yet, because none may appear until the hold is
    // released.
    h.prompter.AnswerSaveFile(SaveFileAnswer{Q(dir / "w.avi"), {}});
    h.controller.Convert({Q(src), 1});
    ASSERT_TRUE(WaitUntil([&] { return hold.held.load(); }));
    ExportProgressDialog* progress = h.controller.ProgressDialog();
    ASSERT_NE(progress, nullptr);
    progress->hide();  // e.g. minimized with the main window
    h.controller.Convert({Q(src), 1});
    // Confirms that the worker is still held, so the checks that follow describe a running export
    // and not one that has just ended.
    EXPECT_TRUE(hold.held.load() && !hold.release.load());
    EXPECT_TRUE(progress->isVisible());
    EXPECT_TRUE(h.controller.Running());
    EXPECT_FALSE(h.controller.Job().CancelRequested());
    // The one prompt is the save question of the first Convert. The second call must not add
    // another.
    EXPECT_EQ(h.prompter.AskedPrompts().size(), 1u);

    // Has to be queued before the release, since the closing message can come as soon as the
    // worker ends. The answer No leaves the folder unopened.
    h.prompter.AnswerMessage(PromptButton::kNo);
    hold.release.store(true);
    ASSERT_TRUE(h.WaitEnded());
    EXPECT_EQ(h.ended[0].outcome, exporting::ExportOutcome::kComplete);
    ASSERT_EQ(h.Messages().size(), 1);
    EXPECT_TRUE(h.Messages()[0].startsWith("Convert Complete!"));
    ExpectCleanAndOriginal(dir, dir / "w.avi");
    // All 60 pictures of the four seconds are there, so neither the hold nor the second Convert
    // cost the export anything.
    EXPECT_EQ(VideoFrames(dir, dir / "w.avi"), 60);
    const auto verify = RunTool(CLI_PATH, "verify " + (dir / "w.avi").string(), dir);
    EXPECT_EQ(verify.out.find("partial"), std::string::npos) << verify.out;
}

TEST(AviExport, PowerDuringAnExportCancelsItQuietlyAndLeavesAValidFile) {
    TempDir dir;
    const std::string src = SsfgenFile(SSFGEN_PATH, dir, "ch01.ssf",
                                       "--size 352x288 --duration-ms 4000 "
                                       "--start '2026-03-01 08:00:00'");
    Harness h(dir);
    h.toSecond = 3;
    HeldExport hold;
    h.controller.Job().SetRunner(hold.Runner());
    h.prompter.AnswerSaveFile(SaveFileAnswer{Q(dir / "p.avi"), {}});
    h.controller.Convert({Q(src), 1});
    ASSERT_TRUE(WaitUntil([&] { return hold.held.load(); }));
    // Blocks until the worker has ended, and its cancel request also frees the held worker. The
    // end must be reported before it returns, so the checks below follow without WaitEnded.
    h.controller.CancelAndWait();
    EXPECT_FALSE(h.controller.Running());
    ASSERT_EQ(h.ended.size(), 1u);
    EXPECT_EQ(h.ended[0].outcome, exporting::ExportOutcome::kCancelled);
    // Unlike a cancel from the progress window, this one shows no message. The file must still be
    // finished properly, as the next check proves.
    EXPECT_TRUE(h.Messages().isEmpty());
    ExpectCleanAndOriginal(dir, dir / "p.avi");
    ExpectNoTemporaryFiles(dir);
}

// Exports that do not complete say so, and never "Convert Complete!".
TEST(AviExport, FailedAndPartialExportsAreToldAsSuch) {
    TempDir dir;
    const std::string src = SsfgenFile(SSFGEN_PATH, dir, "whole.ssf",
                                       "--size 352x288 --fps 15 --duration-ms 6000 "
                                       "--start '2026-03-01 08:00:00'");
    // The same recording cut after about two thirds: its index still claims the whole span.
    const auto bytes = test::ReadAll(src);
    // Two thirds of a six-second recording leave roughly four seconds of data, while the test asks
    // for all six, so the export runs out of pictures on the way.
    const auto cut = dir.Write("cut.ssf", {bytes.begin(), bytes.begin() + bytes.size() * 2 / 3});
    struct Case {
        const char* what;
        std::filesystem::path source;
        std::filesystem::path target;
        exporting::ExportOutcome outcome;
        PromptIcon icon;
        // A piece of the expected message. For the cut recording it stops before the last digit of
        // the time, because the exact second depends on where the cut falls.
        const char* says;
        // Whether a video stays on disk, which the outcome alone does not tell: both a missing
        // folder and an unwritable manifest count as kFailed, but the second leaves a whole AVI.
        bool fileKept;
        Language language = Language::kEnglish;
    };
    const Case cases[] = {
        {"a folder that does not exist", src, dir / "missing" / "f.avi",
         exporting::ExportOutcome::kFailed, PromptIcon::kCritical, "cannot create", false},
        {"a recording cut short", cut, dir / "cut.avi", exporting::ExportOutcome::kPartial,
         PromptIcon::kWarning, "cannot be read past 2026/03/01 08:00:0", true},
        // A folder stands where the manifest goes: the export is whole, its proof is not.
        {"a manifest that cannot be written", src, dir / "m.avi", exporting::ExportOutcome::kFailed,
         PromptIcon::kCritical, "The hash manifest could not be written: ", true},
        {"the same in Japanese", src, dir / "j.avi", exporting::ExportOutcome::kFailed,
         PromptIcon::kCritical, "ハッシュ マニフェストを書き込めませんでした: ", true,
         Language::kJapanese},
    };
    std::filesystem::create_directory(dir / "m.sha256");
    std::filesystem::create_directory(dir / "j.sha256");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built before the harness and so destroyed after it, which keeps the case's language in
        // place for every text the export produces.
        Translations translations;
        ASSERT_TRUE(translations.Install(c.language));
        Harness h(dir);
        h.toSecond = 5;
        h.prompter.AnswerSaveFile(SaveFileAnswer{Q(c.target), {}}).AnswerMessage(PromptButton::kOk);
        h.controller.Convert({Q(c.source), 1});
        ASSERT_TRUE(h.WaitEnded());
        EXPECT_EQ(h.ended[0].outcome, c.outcome) << h.ended[0].error;
        const auto& asked = h.prompter.AskedPrompts();
        // The save question and one closing message, with nothing asked in between or afterwards.
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[1].icon, c.icon);
        EXPECT_TRUE(asked[1].text.contains(QString::fromUtf8(c.says)))
            << asked[1].text.toStdString();
        EXPECT_FALSE(asked[1].text.contains("Convert Complete!"));
        EXPECT_EQ(std::filesystem::exists(c.target), c.fileKept);
        // A kept file must decode and verify even when the export is reported as failed or
        // partial. The check for originality therefore cannot depend on the .sha256 file, which
        // two of these cases lack.
        if (c.fileKept) {
            EXPECT_TRUE(asked[1].text.contains(Q(c.target))) << asked[1].text.toStdString();
            ExpectCleanAndOriginal(dir, c.target);
        }
    }
    ExpectNoTemporaryFiles(dir);
}

TEST(AviExport, AChannelWithoutARecordedSpanCannotBeConverted) {
    TempDir dir;
    // A file that exists but is no recording: 4096 equal bytes. The loop sets it beside an empty
    // path and a path where there is no file.
    const auto garbage = dir.Write("ch02.ssf", std::vector<std::uint8_t>(4096, 0x5A));
    for (const QString& path : {QString(), Q(garbage), Q(dir / "none.ssf")}) {
        SCOPED_TRACE(path.toStdString());
        Harness h(dir);
        // Replaces the harness's runner, so that merely opening the range dialog fails the test.
        // The refusal has to come before it.
        h.controller.SetRangeDialogRunner([](ExportRangeDialog&) {
            ADD_FAILURE() << "the range dialog opened";
            return false;
        });
        h.prompter.AnswerMessage(PromptButton::kOk);
        h.controller.Convert({path, 2});
        // Read without waiting, because the refusal happens inside Convert and no worker is
        // started.
        EXPECT_EQ(h.Messages(), QStringList{"Cannot AVI Converting!"});
        EXPECT_FALSE(h.controller.Running());
    }
}

TEST(ExportRangeDialog, TheEvidenceExportDisablesTheAviOnlyOptions) {
    ExportRangeDialog dialog;
    auto* evidence = Control<QCheckBox>(&dialog, "evidence");
    ASSERT_NE(evidence, nullptr);
    EXPECT_EQ(dialog.Format(), ExportFormat::kAvi);
    // Goes back to false as well, to show that clearing the evidence box restores the AVI format
    // and enables the two options again.
    for (const bool on : {true, false}) {
        evidence->setChecked(on);
        EXPECT_EQ(dialog.Format(), on ? ExportFormat::kEvidence : ExportFormat::kAvi);
        EXPECT_EQ(Control<QCheckBox>(&dialog, "c1452")->isEnabled(), !on);
        EXPECT_EQ(Control<QCheckBox>(&dialog, "c1453")->isEnabled(), !on);
    }
}

// Both kinds of export from the dialog leave the manifest the command-line export leaves for the
// same range: the same frames table, and a .sha256 that `sha256sum -c` and `verify` accept.
TEST(AviExport, EveryExportLeavesTheCommandLinesManifest) {
    TempDir dir;
    const std::string src = SsfgenFile(SSFGEN_PATH, dir, "ch01.ssf",
                                       "--size 352x288 --fps 15 --audio ulaw --duration-ms 4000 "
                                       "--start '2026-03-01 08:00:00'");
    struct Case {
        const char* what;
        bool evidence;
        const char* typed;  // the name typed in the save dialog
        const char* file;   // the name the export gets
        const char* cliOptions;
        const char* codec;  // as ffprobe names the video
    };
    const Case cases[] = {
        {"AVI", false, "gui/a", "a.avi", "", "mpeg4"},
        {"evidence", true, "gui/e", "e.mkv", " --lossless", "h264"},
    };
    // The dialog's export and the command line's use the same file names, so each gets a folder of
    // its own.
    std::filesystem::create_directory(dir / "gui");
    std::filesystem::create_directory(dir / "cli");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h(dir);
        h.evidence = c.evidence;
        h.prompter.AnswerSaveFile(SaveFileAnswer{Q(dir / c.typed), {}})
            .AnswerMessage(PromptButton::kNo);
        h.controller.Convert({Q(src), 1});
        ASSERT_TRUE(h.WaitEnded());
        ASSERT_EQ(h.ended[0].outcome, exporting::ExportOutcome::kComplete) << h.ended[0].error;
        const auto out = dir / "gui" / c.file;
        // The result lists the video alone. The manifest files are named in the message but are
        // not part of this list.
        ASSERT_EQ(h.ended[0].files, std::vector<std::filesystem::path>{out});
        const std::string stem = out.stem().string();
        // value(0) gives an empty string if no message was shown, so the checks below fail with a
        // readable text instead of reading past the end of the list.
        const QString told = h.Messages().value(0);
        EXPECT_TRUE(told.startsWith("Convert Complete!")) << told.toStdString();
        EXPECT_TRUE(told.contains(Q(dir / "gui" / (stem + ".sha256")))) << told.toStdString();

        const auto probe = RunShell(
            "ffprobe -v error -select_streams v -show_entries "
            "stream=codec_name -of csv=p=0 " +
                out.string(),
            dir);
        EXPECT_EQ(probe.out, std::string(c.codec) + "\n");
        // Run from inside the export's folder, because the manifest names the video without a path
        // and sha256sum looks names up from the current directory. The source recording is listed
        // under its full path, as the check on src below shows.
        const auto sums =
            RunShell("cd " + (dir / "gui").string() + " && sha256sum -c " + stem + ".sha256", dir);
        EXPECT_EQ(sums.status, 0) << sums.out << sums.err;
        EXPECT_NE(sums.out.find(c.file + std::string(": OK")), std::string::npos) << sums.out;
        EXPECT_NE(sums.out.find(src + ": OK"), std::string::npos) << sums.out;
        const auto verify = RunTool(CLI_PATH, "verify " + out.string(), dir);
        EXPECT_EQ(verify.status, 0) << verify.out << verify.err;

        // The same range as the harness's default: seconds 0 to 2 from 08:00:00, given here as
        // clock times.
        const auto cli = RunTool(CLI_PATH,
                                 "export " + src + " --start 08:00:00 --end 08:00:02" +
                                     c.cliOptions + " -o " + (dir / "cli" / c.file).string(),
                                 dir);
        ASSERT_EQ(cli.status, 0) << cli.out << cli.err;
        const auto table = test::ReadAll(dir / "gui" / (stem + ".frames.csv"));
        // Guards the comparison below, which two empty tables would also pass. Three seconds at 15
        // pictures a second make about 45 rows, well over 30.
        EXPECT_GT(std::count(table.begin(), table.end(), '\n'), 30);
        EXPECT_EQ(table, test::ReadAll(dir / "cli" / (stem + ".frames.csv")));
    }
}

// The evidence export checks a protected recording's password as the player does: the one the
// channel was opened with goes with the export.
TEST(AviExport, TheEvidenceExportOfAProtectedRecordingUsesTheChannelsPassword) {
    TempDir dir;
    const std::string src = SsfgenFile(SSFGEN_PATH, dir, "locked.ssf",
                                       "--size 176x144 --fps 15 --duration-ms 4000 "
                                       "--encryption 0x92 --key 0A0B0C0D --password s3cret "
                                       "--start '2026-03-01 08:00:00'");
    const struct {
        const char* what;
        // An empty optional means that the channel was opened without a password, which is a case
        // apart from a wrong one and has a message of its own.
        std::optional<std::string> password;
        exporting::ExportOutcome outcome;
        const char* says;
    } cases[] = {
        {"opened with its password", std::string("s3cret"), exporting::ExportOutcome::kComplete,
         "Convert Complete!"},
        {"no password", std::nullopt, exporting::ExportOutcome::kFailed, "requires a password"},
        {"a wrong one", std::string("guess"), exporting::ExportOutcome::kFailed, "password"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h(dir);
        h.evidence = true;
        // Gives e1, e2 and e3, so that a file left by one case cannot be mistaken for the output
        // of the next.
        const std::string name = std::string("e").append(std::to_string(++n));
        h.prompter.AnswerSaveFile(SaveFileAnswer{Q(dir / name), {}})
            .AnswerMessage(PromptButton::kNo);
        // The password travels with the call and nobody is asked for it: the answers queued above
        // cover the save question and the closing message.
        h.controller.Convert({Q(src), 1}, c.password);
        ASSERT_TRUE(h.WaitEnded());
        EXPECT_EQ(h.ended[0].outcome, c.outcome) << h.ended[0].error;
        const QString told = h.Messages().value(0);
        EXPECT_TRUE(told.contains(c.says)) << told.toStdString();
        const auto out = dir / (name + ".mkv");
        // A refused password must leave no video at all, not even an empty or partial one.
        EXPECT_EQ(std::filesystem::exists(out), c.outcome == exporting::ExportOutcome::kComplete);
        if (c.outcome == exporting::ExportOutcome::kComplete) {
            const auto verify = RunTool(CLI_PATH, "verify " + out.string(), dir);
            EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
        }
    }
}

TEST(AviExport, AnExportSplitAtTheSizeLimitNamesEveryPart) {
    TempDir dir;
    const std::string src = SsfgenFile(SSFGEN_PATH, dir, "ch01.ssf",
                                       "--size 704x480 --fps 15 --duration-ms 8000 "
                                       "--start '2026-03-01 08:00:00'");
    Harness h(dir);
    h.toSecond = 7;
    // 160 KiB, or 163840 bytes, is small enough for eight seconds at 704x480 to need at least two
    // parts.
    h.controller.SetPartLimit(160 * 1024);
    h.prompter.AnswerSaveFile(SaveFileAnswer{Q(dir / "s.avi"), {}})
        .AnswerMessage(PromptButton::kNo);
    h.controller.Convert({Q(src), 1});
    // Heard after the window has shown the same update.
    std::uint32_t highestPart = 0;
    QString partLine;
    // Connected after Convert because Qt calls slots in the order they were connected. The
    // window's own connection came first, so its upper line is already up to date when this lambda
    // reads it.
    QObject::connect(&h.controller.Job(), &ExportJob::progressChanged,
                     [&](const exporting::ExportProgress& p) {
                         // Lets through the first update heard of each part and skips the rest, as
                         // well as updates that come when the window is gone.
                         if (p.part <= highestPart || !h.controller.ProgressDialog()) return;
                         highestPart = p.part;
                         if (p.part == 2) partLine = h.controller.ProgressDialog()->UpperLine();
                     });
    ASSERT_TRUE(h.WaitEnded());
    const avi::ExportResult& r = h.ended[0];
    ASSERT_EQ(r.outcome, exporting::ExportOutcome::kComplete) << r.error;
    ASSERT_GE(r.files.size(), 2u);
    const QString text = h.Messages().value(0);
    EXPECT_TRUE(text.startsWith("Convert Complete!")) << text.toStdString();
    int frames = 0;
    for (const auto& f : r.files) {
        EXPECT_TRUE(text.contains(Q(f))) << f;
        // Each part has to stand by itself: decodable from its own first picture and verified
        // without the others.
        ExpectCleanAndOriginal(dir, f);
        frames += VideoFrames(dir, f);
    }
    // Seconds 0 to 7 are eight seconds at 15 pictures each. A total of exactly 120 over all parts
    // shows that no picture was lost or written twice where the file was split.
    EXPECT_EQ(frames, 120);
    EXPECT_GE(highestPart, 2u);
    // From the second part on the number is put before the extension, and the window has to name
    // the file being written and not the one the user typed.
    EXPECT_EQ(partLine, Q(dir / "s_2.avi"));
}

}  // namespace
}  // namespace tarnwell::app
