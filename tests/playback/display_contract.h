#pragma once
// The harness of the display contract table (display_contract_test.cpp): one case drives a
// ChannelDisplay (the fake of the site tests or the real video window) as a site does, moving the
// channel clock and a feed of a generated recording's frames, and reads which picture it shows
// (the window's from the frame-number band of its picture).
//
// Threads: the test thread is the GUI thread; the display's decode thread fetches from the feed.
// Ownership: a case owns its display, timing and feed; the recording is borrowed.

#include <QImage>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fake_display.h"
#include "render/frame_feed.h"
#include "render/video_window.h"
#include "support/frame_band.h"
#include "support/wait_until.h"

namespace tarnwell::test::contract {

using namespace std::chrono_literals;
using playback::ChannelDisplay;

// 10 pictures a second, a key frame every second: picture n lies at n * 100 ms.
constexpr int kPictures = 100;
constexpr auto kLimit = 30s;
inline const QString kNoRecordedData = QStringLiteral("[No Recorded Data]");
inline const QString kEndOfFile = QStringLiteral("End of File");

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

}  // namespace tarnwell::test::contract
