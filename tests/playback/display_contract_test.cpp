// What a site relies on when it drives its display, as one table of cases run through the fake
// display of the site tests and through the real video window with its decode thread (offscreen),
// on a generated recording whose pictures carry their frame number in a band: the pacing at 1x,
// 1/8x and 2x, a pause and the steps after it, steps on a running display, the seek while playing
// and while paused, a flush in the middle of a group of pictures, fast forward, backward play and
// a turn to it, the time text, "[No Recorded Data]", StopDecode, a stream that cannot be decoded
// and a frame cut short. Each case moves the channel clock and the feed as a site does and
// asserts which picture the display shows.
//
// A row with `knownFault` is a fault of the real window still open: on the real window it runs,
// and when it fails it is reported as skipped with the reason; TARNWELL_SCENARIOS_STRICT=1 makes
// it fail. The fake always holds every row: it stands for the window as it should behave.

#include "display_contract.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace tarnwell::test::contract {
namespace {

struct Row {
    const char* name;
    void (*run)(Case& c);
    const char* knownFault;  // of the real window; null: the row holds today
};

const Row kRows[] = {
    {"PacedAt1x",
     [](Case& c) {
         c.Clock(0);
         if (!c.Start()) return c.Fail("does not start");
         if (!c.WaitShows(0, "first picture")) return;
         c.PaceForward(0, 3000, 25, 0, 0, "1x");
         c.Check(c.Delivered() == 31, "every picture once: " + std::to_string(c.Delivered()));
     },
     nullptr},

    {"PacedAtOneEighth",
     [](Case& c) {
         c.Clock(0);
         if (!c.Start()) return c.Fail("does not start");
         if (!c.WaitShows(0, "first picture")) return;
         c.PaceForward(0, 450, 3, 0, 0, "1/8x");
         c.Check(c.Delivered() == 5, "every picture once: " + std::to_string(c.Delivered()));
     },
     nullptr},

    {"PacedAt2x",
     [](Case& c) {
         c.Clock(0);
         if (!c.Start()) return c.Fail("does not start");
         if (!c.WaitShows(0, "first picture")) return;
         c.PaceForward(0, 62 * 97, 62, 0, 0, "2x");
         // 2x moves the clock 62 ms a tick: pictures due within one tick of each other are shown
         // one after the other, none left out.
         c.Check(c.Delivered() == 61, "every picture once: " + std::to_string(c.Delivered()));
     },
     nullptr},

    // Pause: the clock stands and the display holds. Each step shows exactly the next picture
    // (the one that waited for the clock first); Play paces from the clock again, the picture
    // after the steps not before it is due.
    {"PauseThenStepsShowOnePictureEachThenPlayPaces",
     [](Case& c) {
         c.Clock(0);
         if (!c.Start() || !c.WaitShows(0, "first picture")) return;
         c.PaceForward(0, 1540, 25, 0, 0, "before the pause");
         if (c.Failed()) return;
         c.Display().HoldPicture();
         c.Check(c.Display().IsHolding(), "holds after HoldPicture");
         for (int step = 1; step <= 3; ++step) {
             c.Display().StepPicture();
             if (!c.WaitShows(15 + step, "step " + std::to_string(step), {15 + step - 1})) return;
             c.Check(c.Delivered() == std::uint64_t(16 + step),
                     "one picture for step " + std::to_string(step));
         }
         c.Check(c.Display().IsHolding(), "holds after the steps");
         // Picture 19 is taken and waits behind the hold.
         WaitUntil([&] { return c.Frames().Fetched() >= 20; }, kLimit);
         c.Check(c.Shown() == 18, "nothing past the steps while held");
         c.Display().ReleasePicture();
         c.Check(!c.Display().IsHolding(), "runs after ReleasePicture");
         c.PaceForward(1540, 2500, 25, 18, 19, "after Play");
     },
     nullptr},

    // Steps are counted: two steps before a picture is there let two through.
    {"TwoStepsBeforeAPictureLetTwoThrough",
     [](Case& c) {
         c.Clock(100000);  // every picture due
         c.Frames().ReleaseUpTo(5);
         if (!c.Start() || !c.WaitShows(4, "the released pictures")) return;
         WaitUntil([&] { return c.Frames().WaitingForFrames(); }, kLimit);
         c.Display().HoldPicture();
         c.Display().StepPicture();
         c.Display().StepPicture();
         c.Frames().ReleaseUpTo(9);
         if (!c.WaitShows(6, "after two steps", {4, 5})) return;
         WaitUntil([&] { return c.Frames().Fetched() >= 8; }, kLimit);
         c.Display().StopDecode(true);
         c.Check(c.Shown() == 6, "two pictures for two steps");
         c.Check(c.Delivered() == 7,
                 "two pictures for two steps: " + std::to_string(c.Delivered()));
     },
     nullptr},

    // A step on a running display holds it on the picture shown; the next step shows the next.
    {"AStepOnARunningDisplayHoldsItThenStepsOne",
     [](Case& c) {
         c.Clock(100000);
         c.Frames().ReleaseUpTo(5);
         if (!c.Start() || !c.WaitShows(4, "the released pictures")) return;
         WaitUntil([&] { return c.Frames().WaitingForFrames(); }, kLimit);
         c.Display().StepPicture();
         c.Check(c.Display().IsHolding(), "a step holds a running display");
         c.Frames().ReleaseAll();
         WaitUntil([&] { return c.Frames().Fetched() >= 6; }, kLimit);
         c.Check(c.Shown() == 4, "nothing past the picture shown");
         c.Display().StepPicture();
         if (!c.WaitShows(5, "the step", {4})) return;
         c.Check(c.Delivered() == 6, "one picture for the step");
         c.Display().ReleasePicture();
         if (!c.WaitShows(kPictures - 1, "released", {})) return;
         c.Check(c.Delivered() == kPictures, "every picture after the release");
     },
     nullptr},

    // A seek while playing: the picture that waited is dropped, the sought one shows at once, the
    // frames after it are paced from the clock the site sets there.
    {"ASeekWhilePlayingShowsTheSoughtPictureThenPaces",
     [](Case& c) {
         c.Clock(0);
         if (!c.Start() || !c.WaitShows(0, "first picture")) return;
         c.PaceForward(0, 1040, 25, 0, 0, "before the seek");
         if (c.Failed()) return;
         c.Seek(50);
         if (!c.WaitShows(50, "the sought picture", {10})) return;
         // The site lets the hold go with the next frame queued.
         c.Display().ReleasePicture();
         c.WaitsAfter(50, "after the seek");
         c.Clock(c.TimeOf(50));
         c.PaceForward(c.TimeOf(50), 6500, 25, 50, 50, "after the seek");
     },
     nullptr},

    // A seek while paused shows the sought picture and stays on it; a step shows the next; Play
    // paces on from the clock.
    {"ASeekWhilePausedShowsTheSoughtPictureAndStays",
     [](Case& c) {
         c.Clock(0);
         if (!c.Start() || !c.WaitShows(0, "first picture")) return;
         c.PaceForward(0, 1040, 25, 0, 0, "before the pause");
         if (c.Failed()) return;
         c.Display().HoldPicture();
         c.Seek(50);
         if (!c.WaitShows(50, "the sought picture", {10})) return;
         WaitUntil([&] { return c.Frames().Fetched() >= 52; }, kLimit);
         c.Check(c.Shown() == 50, "paused on the sought picture");
         c.Display().StepPicture();
         if (!c.WaitShows(51, "a step after the seek", {50})) return;
         c.Display().ReleasePicture();
         c.WaitsAfter(51, "Play after the seek");
         c.Clock(c.TimeOf(51));
         c.PaceForward(c.TimeOf(51), 6500, 25, 51, 51, "Play after the seek");
     },
     nullptr},

    // A flush in the middle of a group of pictures: the paced picture is dropped, and the frames
    // up to the next key frame are not shown (they cannot be decoded without their group).
    {"AResetDropsThePacedPictureAndStartsAgainOnAKeyFrame",
     [](Case& c) {
         c.Clock(0);
         if (!c.Start() || !c.WaitShows(0, "first picture")) return;
         c.PaceForward(0, 1040, 25, 0, 0, "before the flush");
         if (c.Failed()) return;
         c.Frames().JumpTo(53);
         c.Display().RequestDecoderReset();
         // Pictures 53 to 55 would be due here: a step shows the picture in hand, the key frame.
         c.Clock(c.TimeOf(55));
         c.Display().HoldPicture();
         c.Display().StepPicture();
         if (!c.WaitShows(60, "the step after the flush", {10})) return;
         c.Display().ReleasePicture();
         c.PaceForward(c.TimeOf(60), 7000, 25, 60, 60, "after the flush");
     },
     nullptr},

    // Fast forward: every frame fed, every one due; the display shows the key frames only.
    {"FastForwardShowsKeyFramesOnly",
     [](Case& c) {
         c.Command(playback::kPlayFastForward);
         c.Clock(100000);
         if (!c.Start()) return c.Fail("does not start");
         std::vector<int> seen;
         WaitUntil(
             [&] {
                 const int now = c.Shown();
                 if (now >= 0 && (seen.empty() || seen.back() != now)) seen.push_back(now);
                 return c.Frames().WaitingForFrames() && c.Shown() == kPictures - 10;
             },
             kLimit);
         for (int n : seen)
             c.Check(n % 10 == 0, "a picture between key frames: " + std::to_string(n));
         c.Check(c.Shown() == kPictures - 10, "the last key frame");
         c.Check(c.Delivered() == kPictures / 10,
                 "the key frames only: " + std::to_string(c.Delivered()));
     },
     nullptr},

    // Backward play: the key frames backward, each shown when the clock falls back to it.
    {"BackwardPlayPacesTheKeyFramesAsTheClockFalls",
     [](Case& c) {
         c.FeedBackward(90, 10);
         c.Command(playback::kPlayBackward);
         c.Clock(9500);
         if (!c.Start() || !c.WaitShows(90, "first picture")) return;
         c.Pace(
             9500, 4000, -25,
             [](std::int64_t clock) {
                 // Backward a picture is due once the clock has fallen to 9 ms past it: the
                 // earliest key frame whose time is at least clock - 9.
                 const std::int64_t n = (clock - 9 + 999) / 1000 * 10;
                 return static_cast<int>(std::min<std::int64_t>(n, 90));
             },
             "backward");
         c.Check(c.Delivered() == 6, "every key frame once: " + std::to_string(c.Delivered()));
     },
     nullptr},

    // A turn from forward to backward play, as a site makes it: a reset, then the new direction.
    // The picture that waited under the forward clock is dropped (under the backward clock it
    // would be due at once); the key frames read backward are paced as the clock falls.
    {"ATurnBackwardDropsThePictureInHandAndPacesBackward",
     [](Case& c) {
         std::vector<FeedFrame> frames;
         for (int n = 0; n <= 16; ++n) frames.push_back(c.Frame(n));
         frames.push_back(c.Frame(10));
         frames.push_back(c.Frame(0));
         c.Feed(std::move(frames));
         c.Frames().ReleaseUpTo(17);  // the backward frames come after the turn
         c.Clock(0);
         if (!c.Start() || !c.WaitShows(0, "first picture")) return;
         c.PaceForward(0, 1540, 25, 0, 0, "forward");
         if (c.Failed()) return;
         // Picture 16 waits for the forward clock.
         WaitUntil([&] { return c.Frames().Fetched() >= 17; }, kLimit);
         c.Display().RequestDecoderReset();
         c.Command(playback::kPlayBackward);
         c.Frames().ReleaseAll();
         c.Pace(
             1540, 0, -20,
             [](std::int64_t clock) { return clock <= 9      ? 0
                                             : clock <= 1009 ? 10
                                                             : 15; },
             "backward after the turn");
         c.Check(c.Delivered() == 18, "pictures shown: " + std::to_string(c.Delivered()));
     },
     nullptr},

    // The time text is that of the picture shown, not of the frame taken after it.
    {"TheTimeTextIsThePicturesOwn",
     [](Case& c) {
         const auto text = [](std::uint32_t t) { return QStringLiteral("t%1").arg(t); };
         c.Frames().SetOnFrameTaken(
             [&c, text](std::uint32_t t) { c.Display().SetTimeText(text(t), t); });
         c.Clock(0);
         if (!c.Start() || !c.WaitShows(0, "first picture")) return;
         c.PaceForward(0, 1540, 25, 0, 0, "playing");
         if (c.Failed()) return;
         WaitUntil([&] { return c.Frames().Fetched() >= 17; }, kLimit);
         c.Check(c.TimeText() == text(1500), "time text " + c.TimeText().toStdString());
         c.Display().HoldPicture();
         c.Display().StepPicture();
         if (!c.WaitShows(16, "the step", {15})) return;
         c.Check(WaitUntil([&] { return c.TimeText() == text(1600); }, kLimit),
                 "time text after the step " + c.TimeText().toStdString());
     },
     nullptr},

    // A picture far from the clock: "[No Recorded Data]" while the last picture stays, gone when
    // the picture falls due.
    {"AFarPictureShowsNoRecordedDataUntilItIsDue",
     [](Case& c) {
         c.Feed({c.Frame(0), c.Frame(50)});
         c.Clock(0);
         if (!c.Start() || !c.WaitShows(0, "first picture")) return;
         c.Check(WaitUntil([&] { return c.NoRecordedData(); }, kLimit), "no mark");
         c.Check(WaitUntil([&] { return c.Display().NoticeText() == kNoRecordedData; }, kLimit),
                 "notice " + c.Display().NoticeText().toStdString());
         c.Check(c.Shown() == 0, "the last picture stays");
         c.Clock(c.TimeOf(50));
         if (!c.WaitShows(50, "due", {0})) return;
         c.Check(WaitUntil([&] { return c.Display().NoticeText().isEmpty(); }, kLimit),
                 "notice after the picture came due " + c.Display().NoticeText().toStdString());
         c.Check(!c.NoRecordedData(), "mark after the picture came due");
     },
     nullptr},

    // At the end of the file the site's "End of File" stays, far picture or due picture.
    {"NoRecordedDataLeavesEndOfFile",
     [](Case& c) {
         c.Feed({c.Frame(0), c.Frame(50)});
         c.Timing().endOfFile = true;
         c.Clock(0);
         if (!c.Start() || !c.WaitShows(0, "first picture")) return;
         c.Display().SetNoticeText(kEndOfFile, true);
         c.Check(WaitUntil([&] { return c.NoRecordedData(); }, kLimit), "no mark");
         c.Check(c.Display().NoticeText() == kEndOfFile,
                 "notice " + c.Display().NoticeText().toStdString());
         c.Clock(c.TimeOf(50));
         if (!c.WaitShows(50, "due", {0})) return;
         c.Check(c.Display().NoticeText() == kEndOfFile,
                 "notice after the picture came due " + c.Display().NoticeText().toStdString());
     },
     nullptr},

    // StopDecode ends the thread from a held picture, clears the notice, and keeps the picture
    // only when asked; a new start shows its first picture at once.
    {"StopDecodeKeepsThePictureOnlyWhenAsked",
     [](Case& c) {
         c.Clock(0);
         if (!c.Start() || !c.WaitShows(0, "first picture")) return;
         c.PaceForward(0, 540, 25, 0, 0, "playing");
         if (c.Failed()) return;
         c.Display().SetNoticeText(kEndOfFile, true);
         c.Display().HoldPicture();
         WaitUntil([&] { return c.Frames().Fetched() >= 7; }, kLimit);
         c.Display().StopDecode(true);
         c.Check(!c.Display().IsDecoding(), "decoding after StopDecode");
         c.Check(!c.Display().IsHolding(), "holding after StopDecode");
         c.Check(c.Shown() == 5, "the picture kept");
         c.Check(c.Display().NoticeText().isEmpty(),
                 "notice after StopDecode " + c.Display().NoticeText().toStdString());
         c.Frames().JumpTo(20);
         if (!c.Start() || !c.WaitShows(20, "the new start's first picture", {5})) return;
         c.Display().StopDecode(false);
         c.Check(c.Shown() == -1, "a picture after StopDecode(false)");
     },
     nullptr},

    // A stream the display cannot decode: a start that waits is refused; one that does not wait
    // is refused too or reports the failure once, later, through the feed. Nothing is shown.
    {"AStreamThatCannotBeDecodedIsRefusedOrReportedLate",
     [](Case& c) {
         c.Check(!c.StartUndecodable(true), "a waiting start succeeded");
         c.Check(!c.Display().IsDecoding(), "decoding after a refused start");
         const bool started = c.StartUndecodable(false);
         if (started) {
             c.Check(WaitUntil([&] { return c.Frames().LateFailures() == 1; }, kLimit),
                     "the late failure never came");
         }
         c.Display().StopDecode(false);
         c.Check(c.Frames().LateFailures() == (started ? 1 : 0),
                 "late failures: " + std::to_string(c.Frames().LateFailures()));
         c.Check(c.Shown() == -1, "a picture of a stream that cannot be decoded");
     },
     nullptr},

    // A flush cuts a frame short after its first piece: its pieces go, the next frame (a key
    // frame) starts clean and every other picture shows.
    {"AFrameCutShortIsNotShown",
     [](Case& c) {
         c.Frames().SetPieceLimit(16);
         c.Frames().CutAfterFirstPiece(19);
         c.Clock(100000);
         if (!c.Start()) return c.Fail("does not start");
         if (!c.WaitShows(kPictures - 1, "to the end")) return;
         WaitUntil([&] { return c.Frames().WaitingForFrames(); }, kLimit);
         c.Check(c.Delivered() == kPictures - 1,
                 "every whole frame once: " + std::to_string(c.Delivered()));
     },
     nullptr},
};

struct Param {
    Kind kind;
    const Row* row;
};

void PrintTo(const Param& p, std::ostream* out) {
    *out << (p.kind == Kind::kFake ? "Fake_" : "Window_") << p.row->name;
}

std::vector<Param> Params() {
    std::vector<Param> out;
    for (const Row& row : kRows) {
        out.push_back({Kind::kFake, &row});
        out.push_back({Kind::kWindow, &row});
    }
    return out;
}

class DisplayContract : public ::testing::TestWithParam<Param> {
  protected:
    static void SetUpTestSuite() {
        s_dir = new TempDir;
        const std::string path =
            SsfgenFile(SSFGEN_PATH, *s_dir, "contract.ssf",
                       "--size 176x144 --fps 10 --gop 10 --duration-ms " +
                           std::to_string(kPictures * 100) + " --start '2026-12-16 10:00:00'");
        s_video = new RecordedVideo(ReadRecordedVideo(path));
    }
    static void TearDownTestSuite() {
        delete s_video;
        delete s_dir;
        s_video = nullptr;
        s_dir = nullptr;
    }
    static TempDir* s_dir;
    static RecordedVideo* s_video;
};

TempDir* DisplayContract::s_dir = nullptr;
RecordedVideo* DisplayContract::s_video = nullptr;

TEST_P(DisplayContract, ShowsTheExpectedPicture) {
    const Param& p = GetParam();
    ASSERT_EQ(s_video->frames.size(), std::size_t(kPictures));
    for (int n = 0; n < kPictures; ++n) {
        ASSERT_EQ(s_video->frames[std::size_t(n)].time_ms, Case::TimeOf(n)) << n;
        ASSERT_EQ(s_video->frames[std::size_t(n)].key, n % 10 == 0) << n;
    }
    const char* strict = std::getenv("TARNWELL_SCENARIOS_STRICT");
    const bool strictMode = strict != nullptr && std::string(strict) == "1";
    std::vector<std::string> failures;
    {
        Case c(p.kind, *s_video);
        p.row->run(c);
        failures = c.Failures();
    }
    const char* fault = p.kind == Kind::kWindow ? p.row->knownFault : nullptr;
    if (fault != nullptr && !strictMode) {
        if (failures.empty()) {
            std::cout << "known fault no longer seen (take the mark off): " << fault << "\n";
            return;
        }
        std::string seen;
        for (const std::string& f : failures) seen += "\n  " + f;
        GTEST_SKIP() << "known fault: " << fault << seen;
    }
    for (const std::string& f : failures) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(Rows, DisplayContract, ::testing::ValuesIn(Params()),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             return std::string(info.param.kind == Kind::kFake ? "Fake_"
                                                                               : "Window_") +
                                    info.param.row->name;
                         });

}  // namespace
}  // namespace tarnwell::test::contract
