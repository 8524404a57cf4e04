// The window's decode thread as the site drives it: "[No Recorded Data]" for a picture far from
// the clock, hold and step, StopDecode from every state, frames in pieces, streams it cannot
// decode.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <chrono>

#include "render/video_decode_worker.h"
#include "render/window_test_support.h"

namespace tarnwell::render {
namespace {

// Longer than any stop could take on a busy machine; a stop that waited on a pace, a hold or the
// feed here would never return (the test's clock stands still and the feed holds back).
constexpr qint64 kStopLimit_ms = 5000;

class PacingTest : public VideoWindowTest {
  protected:
    // Motion JPEG, 5 pictures a second for 8 s: every frame a key frame, so any of them can follow
    // any other.
    RecordedVideo Mjpeg() {
        return Generate("mjpeg.ssf", "--codec mjpeg --size 176x144 --fps 5 --duration-ms 8000");
    }
    static std::vector<test::FeedFrame> Pick(const RecordedVideo& video,
                                             std::initializer_list<std::uint32_t> times) {
        std::vector<test::FeedFrame> out;
        for (std::uint32_t t : times) {
            for (const auto& f : video.frames)
                if (f.time_ms == t) out.push_back(f);
        }
        EXPECT_EQ(out.size(), times.size());
        return out;
    }
    static bool Delivered(const VideoWindow& window, std::uint64_t count) {
        return test::WaitUntil([&] { return window.Metrics().delivered >= count; });
    }
};

TEST_F(PacingTest, NoRecordedDataForAPictureFiveSecondsAheadButNotTwo) {
    const RecordedVideo video = Mjpeg();
    const int index5s = 25, index2s = 10;  // the pictures at 5000 and 2000 ms
    {
        SCOPED_TRACE("5 s ahead");
        FrameFeed feed(Pick(video, {0, 5000}));
        feed.ReleaseAll();
        m_timing.clock_ms = 0;
        auto window = MakeWindow(QSize(176, 144));
        ASSERT_TRUE(window->StartDecode(test::MakeDecodeStart(video, &feed)));
        ASSERT_TRUE(Delivered(*window, 1));
        ASSERT_TRUE(test::WaitUntil(
            [&] { return window->NoticeText() == VideoWindow::NoRecordedDataText(); }));
        EXPECT_TRUE(window->NoRecordedData());
        // The notice comes after 30 of the 15 ms waits, counted by the window, not by a clock
        // of the test's (which a busy machine would stretch either way).
        EXPECT_GT(window->WaitCount(), 30);
        // The last picture stays.
        EXPECT_EQ(ReadBand(window->GrabPicture()), 0);
        // The picture comes due: the notice and the count go.
        m_timing.clock_ms = 5000;
        ASSERT_TRUE(Shows(*window, index5s));
        EXPECT_TRUE(test::WaitUntil([&] { return window->NoticeText().isEmpty(); }));
        EXPECT_FALSE(window->NoRecordedData());
        EXPECT_EQ(window->WaitCount(), 0);
    }
    {
        SCOPED_TRACE("5 s ahead at the end of the file");
        FrameFeed feed(Pick(video, {0, 5000}));
        feed.ReleaseAll();
        m_timing.clock_ms = 0;
        m_timing.endOfFile = true;
        auto window = MakeWindow(QSize(176, 144));
        ASSERT_TRUE(window->StartDecode(test::MakeDecodeStart(video, &feed)));
        window->SetNoticeText(QStringLiteral("End of File"), true);
        ASSERT_TRUE(test::WaitUntil([&] { return window->NoRecordedData(); }));
        EXPECT_EQ(window->NoticeText(), QStringLiteral("End of File"));
        m_timing.clock_ms = 5000;
        ASSERT_TRUE(Shows(*window, index5s));
        EXPECT_EQ(window->NoticeText(), QStringLiteral("End of File"));
        m_timing.endOfFile = false;
    }
    {
        SCOPED_TRACE("2 s ahead");
        FrameFeed feed(Pick(video, {0, 2000}));
        feed.ReleaseAll();
        m_timing.clock_ms = 0;
        auto window = MakeWindow(QSize(176, 144));
        ASSERT_TRUE(window->StartDecode(test::MakeDecodeStart(video, &feed)));
        ASSERT_TRUE(Delivered(*window, 1));
        // Well past the waits the notice would take for a picture further ahead.
        ASSERT_TRUE(
            test::WaitUntil([&] { return window->WaitCount() > 45; }, std::chrono::seconds(30)));
        EXPECT_TRUE(window->NoticeText().isEmpty());
        EXPECT_FALSE(window->NoRecordedData());
        m_timing.clock_ms = 2000;
        ASSERT_TRUE(Shows(*window, index2s));
    }
}

TEST_F(PacingTest, HoldStopsThePicturesStepLetsOneThroughReleaseLetsThemFlow) {
    const RecordedVideo video =
        Generate("h.ssf", "--codec h264 --size 176x144 --fps 10 --gop 5 --duration-ms 2000");
    FrameFeed feed(video.frames);
    feed.ReleaseUpTo(5);
    m_timing.clock_ms = 100000;  // every picture due at once
    auto window = MakeWindow(QSize(176, 144));
    ASSERT_TRUE(window->StartDecode(test::MakeDecodeStart(video, &feed)));
    ASSERT_TRUE(Delivered(*window, 5));
    window->HoldPicture();
    EXPECT_TRUE(window->IsHolding());
    feed.ReleaseAll();
    QThread::msleep(150);
    EXPECT_EQ(window->Metrics().delivered, 5u);
    for (std::uint64_t expected : {6u, 7u}) {
        window->StepPicture();
        EXPECT_TRUE(window->IsHolding());
        ASSERT_TRUE(Delivered(*window, expected));
        QThread::msleep(150);
        EXPECT_EQ(window->Metrics().delivered, expected);
    }
    EXPECT_TRUE(Shows(*window, 6));
    window->ReleasePicture();
    EXPECT_FALSE(window->IsHolding());
    EXPECT_TRUE(Delivered(*window, video.frames.size()));
    // Stepping a running window holds it.
    window->StepPicture();
    EXPECT_TRUE(window->IsHolding());
}

// A seek or a change of direction asks for a decoder reset while the thread may hold a picture
// decoded from an earlier frame, behind a hold or waiting to fall due. That picture is stale: it
// is dropped and the thread goes back to the feed (where the site's flush waits for it) instead of
// waiting for a release that only new frames would bring.
TEST_F(PacingTest, AResetDropsTheWaitingPictureAndGoesBackToTheFeed) {
    struct Case {
        const char* name;
        bool hold;  // else: the picture waits to fall due
    };
    const RecordedVideo video = Mjpeg();
    for (const Case c : {Case{"held", true}, Case{"paced", false}}) {
        SCOPED_TRACE(c.name);
        FrameFeed feed(video.frames);
        m_timing.clock_ms = c.hold ? 100000 : 0;  // paced: only the picture at 0 is due
        const std::uint64_t shown = c.hold ? 3 : 1;
        feed.ReleaseUpTo(shown);
        auto window = MakeWindow(QSize(176, 144));
        ASSERT_TRUE(window->StartDecode(test::MakeDecodeStart(video, &feed)));
        ASSERT_TRUE(Delivered(*window, shown));
        if (c.hold) window->HoldPicture();
        // The next picture is decoded and waits.
        feed.ReleaseUpTo(shown + 1);
        ASSERT_TRUE(test::WaitUntil([&] { return feed.Fetched() == shown + 1; }));
        QThread::msleep(150);
        EXPECT_EQ(window->Metrics().delivered, shown);
        window->RequestDecoderReset();
        feed.ReleaseUpTo(shown + 2);
        EXPECT_TRUE(
            test::WaitUntil([&] { return feed.Fetched() == shown + 2; }, std::chrono::seconds(2)));
        // Let the new picture through: it is shown, the stale one never was.
        window->ReleasePicture();
        m_timing.clock_ms = 100000;
        ASSERT_TRUE(Delivered(*window, shown + 1));
        EXPECT_TRUE(Shows(*window, static_cast<int>(shown + 1)));
        QThread::msleep(150);
        EXPECT_EQ(window->Metrics().delivered, shown + 1);
        window->StopDecode(false);
    }
}

TEST_F(PacingTest, StopDecodeEndsTheThreadQuicklyFromEveryState) {
    const RecordedVideo video =
        Generate("h.ssf", "--codec h264 --size 352x288 --fps 25 --gop 25 --duration-ms 8000");
    enum class State { kWaitingForFrames, kPacing, kHolding, kDecoding };
    for (State state :
         {State::kWaitingForFrames, State::kPacing, State::kHolding, State::kDecoding}) {
        SCOPED_TRACE(static_cast<int>(state));
        FrameFeed feed(video.frames);
        auto window = MakeWindow(QSize(352, 288));
        m_timing.clock_ms = state == State::kPacing ? 0 : 1000000;
        feed.ReleaseUpTo(state == State::kWaitingForFrames ? 3 : video.frames.size());
        ASSERT_TRUE(window->StartDecode(test::MakeDecodeStart(video, &feed)));
        ASSERT_TRUE(Delivered(*window, 1));
        if (state == State::kHolding) window->HoldPicture();
        // Settled in the state; a decoding thread is stopped in the middle of the file.
        if (state != State::kDecoding) QThread::msleep(100);
        if (state == State::kDecoding) {
            ASSERT_LT(feed.Fetched(), video.frames.size());
        }
        QElapsedTimer stopping;
        stopping.start();
        window->StopDecode(true);
        EXPECT_LT(stopping.elapsed(), kStopLimit_ms);
        // Stopped in the middle, not after decoding the rest of the file.
        if (state == State::kDecoding) {
            EXPECT_LT(feed.Fetched(), video.frames.size());
        }
        EXPECT_FALSE(window->IsDecoding());
        EXPECT_TRUE(window->HasPicture());  // kept as asked
    }
}

TEST_F(PacingTest, FramesLargerThanOneFetchAreJoinedBeforeDecoding) {
    const RecordedVideo video =
        Generate("h.ssf", "--codec h264 --size 352x288 --fps 10 --gop 5 --duration-ms 1000");
    FrameFeed feed(video.frames);
    feed.SetPieceLimit(97);
    feed.ReleaseAll();
    m_timing.clock_ms = PictureTimes(video)[7];
    auto window = MakeWindow(QSize(352, 288));
    ASSERT_TRUE(window->StartDecode(test::MakeDecodeStart(video, &feed)));
    EXPECT_TRUE(Shows(*window, 7));
}

TEST_F(PacingTest, StreamsThatDoNotDecodeAreRefusedAndTheMpeg4ProblemIsToldOnce) {
    struct Case {
        const char* codec;
        bool problem;  // the MPEG-4 message
    };
    for (const Case& c : {Case{"h264", false}, Case{"mpeg4", true}, Case{"mjpeg", false}}) {
        SCOPED_TRACE(c.codec);
        RecordedVideo video = Generate(std::string(c.codec) + ".ssf",
                                       std::string("--codec ") + c.codec + " --duration-ms 400");
        for (auto& f : video.frames) std::fill(f.data.begin(), f.data.end(), std::uint8_t{0x5A});
        FrameFeed feed(video.frames);
        feed.ReleaseAll();
        auto window = MakeWindow(QSize(176, 144));
        QSignalSpy problems(window.get(), &VideoWindow::streamProblem);
        EXPECT_FALSE(window->StartDecode(test::MakeDecodeStart(video, &feed)));
        EXPECT_FALSE(window->IsDecoding());
        QCoreApplication::processEvents();
        EXPECT_EQ(problems.count(), c.problem ? 1 : 0);
    }
    // A stream type no decoder takes.
    RecordedVideo video = Generate("u.ssf", "--duration-ms 400");
    video.guid = ssf::Guid{};
    FrameFeed feed(video.frames);
    auto window = MakeWindow(QSize(176, 144));
    EXPECT_FALSE(window->StartDecode(test::MakeDecodeStart(video, &feed)));
}

TEST_F(PacingTest, ADecoderThatFailsAfterStartGaveUpWaitingTellsTheSite) {
    RecordedVideo video = Generate("m.ssf", "--codec mpeg4 --duration-ms 400");
    for (auto& f : video.frames) std::fill(f.data.begin(), f.data.end(), std::uint8_t{0x5A});
    FrameFeed feed(video.frames);
    int problems = 0;
    VideoDecodeWorker worker(WorkerHooks{nullptr, nullptr, [&] { ++problems; }, nullptr});
    {
        // Another window is starting its decoder: this one cannot start before Start gives up.
        std::lock_guard busy(VideoStartLock());
        EXPECT_TRUE(worker.Start(test::MakeDecodeStart(video, &feed), &m_timing,
                                 std::chrono::milliseconds(50)));
    }
    EXPECT_TRUE(test::WaitUntil([&] { return feed.LateFailures() == 1; }));
    worker.Stop();
    EXPECT_EQ(problems, 1);
}

}  // namespace
}  // namespace tarnwell::render
