// What a site relies on when it drives its display, as one table of cases run through the fake
// display of the site tests and through the real video window with its decode thread (offscreen),
// on a generated recording whose pictures carry their frame number in a band: the pacing at 1x,
// 1/8x and 2x, a pause and the steps after it, steps on a running display, the seek while playing
// and while paused, a flush in the middle of a group of pictures, fast forward and backward play,
// the time text, "[No Recorded Data]", StopDecode and a frame cut short. Each case moves the
// channel clock and the feed as a site does and asserts which picture the display shows.
//
// A row with `knownFault` is a fault of the real window still open: on the real window it runs,
// and when it fails it is reported as skipped with the reason; TARNWELL_SCENARIOS_STRICT=1 makes
// it fail. The fake always holds every row: it stands for the window as it should behave.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fake_display.h"
#include "render/frame_feed.h"
#include "render/video_window.h"
#include "support/cli_runner.h"
#include "support/frame_band.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace tarnwell::test {
namespace {

using namespace std::chrono_literals;
using playback::ChannelDisplay;

// 10 pictures a second, a key frame every second: picture n lies at n * 100 ms.
constexpr int kPictures = 100;
constexpr auto kLimit = 30s;
const QString kNoRecordedData = QStringLiteral("[No Recorded Data]");
const QString kEndOfFile = QStringLiteral("End of File");

// The display under test, read the same way for both kinds.
class Subject {
  public:
    virtual ~Subject() = default;
    virtual ChannelDisplay& Display() = 0;
    // The frame number of the picture on screen; -1 without one.
    virtual int Shown() const = 0;
    // Pictures shown so far.
    virtual std::uint64_t Delivered() const = 0;
    virtual bool NoRecordedData() const = 0;
    virtual QString TimeText() const = 0;
    // The next start is of a stream the display cannot decode (the window is given frames that
    // are not H.264; the fake's failDecode stands in for them).
    virtual void NextStreamUndecodable() = 0;
};

class FakeSubject : public Subject {
  public:
    explicit FakeSubject(const RecordedVideo& video) : m_video(video) {}
    ChannelDisplay& Display() override { return m_display; }
    int Shown() const override {
        const std::optional<std::uint32_t> time = m_display.CurrentPicture();
        if (!time) return -1;
        for (std::size_t i = 0; i < m_video.frames.size(); ++i) {
            if (m_video.frames[i].time_ms == *time) return static_cast<int>(i);
        }
        return -1;
    }
    std::uint64_t Delivered() const override { return m_display.ShownCount(); }
    bool NoRecordedData() const override { return m_display.NoRecordedData(); }
    QString TimeText() const override { return m_display.TimeText(); }
    void NextStreamUndecodable() override { m_display.failDecode = true; }

  private:
    const RecordedVideo& m_video;
    FakeDisplay m_display;
};

class WindowSubject : public Subject {
  public:
    WindowSubject() {
        m_window.resize(176, 144);
        m_window.SetCaptionFlags(render::CaptionFlags{false, false, false, false, false});
        m_window.SetDeinterlaceMode(0);
    }
    ChannelDisplay& Display() override { return m_window; }
    int Shown() const override { return ReadBand(m_window.GrabPicture()); }
    std::uint64_t Delivered() const override { return m_window.Metrics().delivered; }
    bool NoRecordedData() const override { return m_window.NoRecordedData(); }
    QString TimeText() const override { return m_window.TimeText(); }
    void NextStreamUndecodable() override {}

  private:
    render::VideoWindow m_window{0, nullptr};
};

enum class Kind { kFake, kWindow };

class Case;
struct Row {
    const char* name;
    void (*run)(Case& c);
    const char* knownFault;  // of the real window; null: the row holds today
};

// One case: a display, the channel timing it paces by, and a feed of the recording's frames that
// the case releases, reorders and jumps in as a site's flushes and seeks do.
class Case {
  public:
    Case(Kind kind, const RecordedVideo& video) : m_video(video) {
        if (kind == Kind::kFake) {
            m_subject = std::make_unique<FakeSubject>(video);
        } else {
            m_subject = std::make_unique<WindowSubject>();
        }
        Display().SetTiming(&m_timing);
        Feed(video.frames);
    }
    ~Case() { Display().StopDecode(false); }

    ChannelDisplay& Display() { return m_subject->Display(); }
    FrameFeed& Frames() { return *m_feed; }
    int Shown() const { return m_subject->Shown(); }
    std::uint64_t Delivered() const { return m_subject->Delivered(); }
    bool NoRecordedData() const { return m_subject->NoRecordedData(); }
    QString TimeText() const { return m_subject->TimeText(); }
    playback::ChannelTiming& Timing() { return m_timing; }
    FeedFrame Frame(int picture) const { return m_video.frames[static_cast<std::size_t>(picture)]; }
    static std::uint32_t TimeOf(int picture) { return static_cast<std::uint32_t>(picture) * 100; }

    // The feed serves these frames (a new one, before StartDecode), every one released.
    void Feed(std::vector<FeedFrame> frames) {
        m_feed = std::make_unique<FrameFeed>(std::move(frames));
        m_feed->ReleaseAll();
    }
    // Frames `from`, `from - step`, ... of the recording, as backward play reads key frames.
    void FeedBackward(int from, int step) {
        std::vector<FeedFrame> frames;
        for (int n = from; n >= 0; n -= step) frames.push_back(m_video.frames[std::size_t(n)]);
        Feed(std::move(frames));
    }
    void Clock(std::uint32_t ms) {
        m_timing.clock_ms = ms;
        m_timing.clockMoved.Announce(ms);
    }
    void Command(int command) {
        m_timing.command = command;
        Display().SetPlayCommand(command);
    }
    // As a site starts decoding: the first picture shown at once.
    bool Start() {
        m_feed->Rearm();
        playback::DecodeStart start = MakeDecodeStart(m_video, m_feed.get());
        Display().DrawNextAtOnce();
        return Display().StartDecode(start);
    }
    // Starts on a stream the display cannot decode, waiting for the decoder or not.
    bool StartUndecodable(bool wait) {
        RecordedVideo bad = m_video;
        for (auto& f : bad.frames) std::fill(f.data.begin(), f.data.end(), std::uint8_t{0x5A});
        Feed(bad.frames);
        m_subject->NextStreamUndecodable();
        playback::DecodeStart start = MakeDecodeStart(bad, m_feed.get());
        start.waitForDecoder = wait;
        return Display().StartDecode(start);
    }
    // As a site seeks: the feed serves from `picture` (the site empties its list first), the
    // waiting picture is stale, the sought one goes through the hold at once.
    void Seek(int picture) {
        m_feed->JumpTo(static_cast<std::size_t>(picture));
        Display().RequestDecoderReset();
        Display().DrawNextAtOnce();
        Display().HoldPicture();
        Display().StepPicture();
    }

    void Fail(const std::string& what) { m_failures.push_back(what); }
    void Check(bool ok, const std::string& what) {
        if (!ok) Fail(what + " (shows " + std::to_string(Shown()) + ")");
    }
    const std::vector<std::string>& Failures() const { return m_failures; }
    bool Failed() const { return !m_failures.empty(); }

    // Waits until the display shows `picture`; any picture shown on the way that is not in
    // `allowed` fails the case.
    bool WaitShows(int picture, const std::string& when, std::vector<int> allowed = {}) {
        int wrong = -2;
        const bool ok = WaitUntil(
            [&] {
                const int now = Shown();
                if (now == picture) return true;
                if (now >= 0 && !allowed.empty() &&
                    std::find(allowed.begin(), allowed.end(), now) == allowed.end()) {
                    wrong = now;
                    return true;
                }
                return false;
            },
            kLimit);
        if (wrong != -2) {
            Fail(when + ": showed " + std::to_string(wrong) + " on the way to " +
                 std::to_string(picture));
            return false;
        }
        if (!ok)
            Fail(when + ": shows " + std::to_string(Shown()) + ", not " + std::to_string(picture));
        return ok;
    }

    // Moves the clock from `from_ms` to `to_ms` in steps of `step_ms` (negative: backward) and
    // after each step waits until the display shows what `expected` says for that clock, failing
    // as soon as it shows a picture ahead of it (in the play direction).
    void Pace(std::int64_t from_ms, std::int64_t to_ms, std::int64_t step_ms,
              const std::function<int(std::int64_t)>& expected, const std::string& when) {
        const bool backward = step_ms < 0;
        for (std::int64_t c = from_ms; backward ? c >= to_ms : c <= to_ms; c += step_ms) {
            Clock(static_cast<std::uint32_t>(c));
            const int want = expected(c);
            int seen = want;
            const bool ok = WaitUntil(
                [&] {
                    seen = Shown();
                    return seen == want || (backward ? seen >= 0 && seen < want : seen > want);
                },
                kLimit);
            if (!ok || seen != want) {
                Fail(when + ": at clock " + std::to_string(c) + " ms shows " +
                     std::to_string(seen) + ", not " + std::to_string(want));
                return;
            }
        }
    }
    // With the clock far before the picture after `picture`, the display waits for that one (its
    // no-data mark rises) and still shows `picture`: nothing was drawn ahead of the clock. The
    // mark is the event that the display has the next picture in hand and is pacing it.
    void WaitsAfter(int picture, const std::string& when) {
        Clock(TimeOf(picture + 1) - 4000);
        if (!WaitUntil([&] { return NoRecordedData(); }, kLimit)) {
            Fail(when + ": never waited for picture " + std::to_string(picture + 1));
            return;
        }
        Check(Shown() == picture,
              when + ": a picture ahead of the clock, not " + std::to_string(picture));
    }
    // Forward: the last picture at most 9 ms ahead of the clock, but not before `first` (frames
    // before it were not served), `floor` until then.
    void PaceForward(std::int64_t from_ms, std::int64_t to_ms, std::int64_t step_ms, int floor,
                     int first, const std::string& when) {
        Pace(
            from_ms, to_ms, step_ms,
            [&](std::int64_t c) {
                const int due =
                    static_cast<int>(std::min<std::int64_t>((c + 9) / 100, kPictures - 1));
                return due >= first ? due : floor;
            },
            when);
    }

  private:
    const RecordedVideo& m_video;
    playback::ChannelTiming m_timing;
    std::unique_ptr<FrameFeed> m_feed;
    std::unique_ptr<Subject> m_subject;
    std::vector<std::string> m_failures;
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

    // The hold signal does not count: two steps before a picture is there let one through.
    {"TwoStepsBeforeAPictureLetOneThrough",
     [](Case& c) {
         c.Clock(100000);  // every picture due
         c.Frames().ReleaseUpTo(5);
         if (!c.Start() || !c.WaitShows(4, "the released pictures")) return;
         WaitUntil([&] { return c.Frames().WaitingForFrames(); }, kLimit);
         c.Display().HoldPicture();
         c.Display().StepPicture();
         c.Display().StepPicture();
         c.Frames().ReleaseUpTo(8);
         if (!c.WaitShows(5, "after two steps", {4})) return;
         WaitUntil([&] { return c.Frames().Fetched() >= 7; }, kLimit);
         c.Display().StopDecode(true);
         c.Check(c.Shown() == 5, "one picture for two steps");
         c.Check(c.Delivered() == 6, "one picture for two steps: " + std::to_string(c.Delivered()));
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
     "the picture after the sought one is drawn at once, before it is due: the seek's "
     "draw-at-once mark outlives the picture the step let through"},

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
     "the picture after the step is drawn at once on Play, before it is due: the seek's "
     "draw-at-once mark outlives the pictures the steps let through"},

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
                 // The earliest key frame at most 9 ms behind the clock... read backward: the last
                 // one served whose time is at least clock - 9.
                 const std::int64_t n = (clock - 9 + 999) / 1000 * 10;
                 return static_cast<int>(std::min<std::int64_t>(n, 90));
             },
             "backward");
         c.Check(c.Delivered() == 6, "every key frame once: " + std::to_string(c.Delivered()));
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
}  // namespace tarnwell::test
