// Flow control, steps, the ends of the data with the next file, and the frame seconds of
// unusual recordings.

#include "playback/speed.h"
#include "playback_fixture.h"

namespace tarnwell::test {
namespace {

using namespace std::chrono_literals;

class SiteFlow : public PlaybackFixture {};

// Takes whole frames from `site` on the calling thread until `remaining` are left.
void DrainTo(playback::ChannelSite& site, int remaining) {
    std::vector<std::uint8_t> buffer(1 << 20);
    while (site.BufferedFrames() > remaining) {
        int flags = 0;
        std::uint32_t time = 0;
        ASSERT_GT(site.FetchVideoFrame(buffer.data(), static_cast<int>(buffer.size()), flags, time),
                  0);
    }
}

TEST_F(SiteFlow, SourcePausesAboveTheLimitAndResumesBelowHalf) {
    struct Case {
        bool single;
        int limit;
    };
    const std::string path = Recording("f.ssf", "--duration-ms 40000 --fps 15 --size 176x144");
    for (const Case c : {Case{false, 90}, Case{true, 300}}) {
        SCOPED_TRACE(c.single ? "single" : "multi");
        playback::ChannelSite& site =
            c.single ? static_cast<playback::ChannelSite&>(group.Single()) : group.Site(2);
        // No decoding: the list only fills.
        site.SetDisplay(nullptr);
        ASSERT_TRUE(site.OpenChannel(Record(path)));
        site.PlayCommand(playback::kPlayForward);
        ASSERT_TRUE(WaitUntil([&] { return site.InternalPause(); }, 20s));
        EXPECT_EQ(site.BufferLimit(), c.limit);
        EXPECT_EQ(site.BufferedFrames(), c.limit + 1);
        ASSERT_NE(site.Source(), nullptr);
        EXPECT_TRUE(site.Source()->IsPaused());
        // Nothing more is read while paused.
        Spin(300ms);
        EXPECT_EQ(site.BufferedFrames(), c.limit + 1);
        // Half the limit still holds it; one fewer resumes on the next check.
        DrainTo(site, c.limit / 2);
        Spin(1200ms);
        EXPECT_TRUE(site.InternalPause());
        DrainTo(site, c.limit / 2 - 1);
        ASSERT_TRUE(WaitUntil([&] { return !site.InternalPause(); }, 3s));
        EXPECT_FALSE(site.Source()->IsPaused());
        site.CloseChannel();
    }
}

// Single-channel play re-anchors the time line on the picture when the two drift more than 3 s
// apart, backward as forward: a stalled channel (paused on its own while the time line runs)
// brings the time line back to its picture, one second beyond it in the play direction.
TEST_F(SiteFlow, SingleChannelTimeLineComesBackToAStalledPictureInBothDirections) {
    const std::string path =
        Recording("r.ssf", "--start \"2026-12-16 10:00:00\" --duration-ms 30000 --fps 10 --gop 10");
    struct Case {
        bool backward;
        int offset_s;  // where the time line is put, from the picture
    };
    group.SetMultiChannelMode(false);
    auto& site = group.Single();
    ASSERT_TRUE(site.OpenChannel(Record(path)));
    group.Clock().SetSecond(Seconds(2026, 12, 16, 10, 0, 0));
    ASSERT_TRUE(group.Start());
    group.Play();
    ASSERT_TRUE(WaitUntil([&] { return singleDisplay.ShownCount() > 0; }, 10s));
    group.SeekToTime(Seconds(2026, 12, 16, 10, 0, 15));
    ASSERT_TRUE(WaitUntil(
        [&] { return site.CurrentFrameSecond() >= Seconds(2026, 12, 16, 10, 0, 14); }, 10s));
    for (const Case c : {Case{false, 10}, Case{false, -10}, Case{true, -10}, Case{true, 10}}) {
        SCOPED_TRACE(std::string(c.backward ? "backward" : "forward") + " " +
                     std::to_string(c.offset_s));
        if (c.backward) {
            group.PlayBackward();
        } else {
            group.Play();
        }
        Spin(1500ms);
        site.PlayCommand(playback::kPauseToggle);  // the channel stalls; the time line runs on
        ASSERT_TRUE(site.Paused());
        const std::int64_t k = site.CurrentFrameSecond();
        ASSERT_NE(k, 0);
        group.Clock().SetSecond(k + c.offset_s);
        const std::int64_t expected = c.backward ? k - 1 : k + 1;
        EXPECT_TRUE(WaitUntil(
            [&] {
                const std::int64_t g = group.Clock().Second();
                return g >= expected - 1 && g <= expected + 1;
            },
            2500ms))
            << "time line at " << group.Clock().Second() - k << " s from the picture";
        site.PlayCommand(playback::kPauseToggle);
    }
}

TEST_F(SiteFlow, EndOfFileOpensTheNextFileThenShowsEndOfFileOnce) {
    const auto folder = dir.Path();
    Recording("ch01_1000.ssf", "--start \"2026-12-16 10:00:00\" --duration-ms 2000");
    Recording("ch01_1001.ssf", "--start \"2026-12-16 10:00:02\" --duration-ms 2000 --seed 2");
    auto& site = group.Site(0);
    site.SetFileList(QString::fromStdString(folder.string()),
                     {QStringLiteral("ch01_1000"), QStringLiteral("ch01_1001")}, 0);
    int nextAsked = 0;
    QObject::connect(&site, &playback::ChannelSite::openNextFile,
                     [&](int index, const playback::ChannelOpenRecord& record) {
                         ++nextAsked;
                         EXPECT_TRUE(group.OpenNeighbour(index, record));
                     });
    ASSERT_TRUE(site.OpenChannel(Record((folder / "ch01_1000.ssf").string())));
    group.Clock().SetSecond(Seconds(2026, 12, 16, 10, 0, 0));
    ASSERT_TRUE(group.Start());
    group.Play();
    ASSERT_TRUE(WaitUntil([&] { return site.EndOfFile(); }, 20s));
    EXPECT_EQ(nextAsked, 1);
    EXPECT_EQ(site.FileIndex(), 1);
    // Pictures of both files, the second file's seconds after the first's.
    EXPECT_EQ(site.CurrentFrameSecond(), Seconds(2026, 12, 16, 10, 0, 3));
    Spin(1500ms);
    const auto notices = displays[0].Notices();
    EXPECT_EQ(std::count(notices.begin(), notices.end(), QStringLiteral("End of File")), 1);
    // Every channel is at its end: the global time stops.
    const auto g0 = group.Clock().Now();
    Spin(600ms);
    EXPECT_EQ(group.Clock().Now().second, g0.second);
    EXPECT_EQ(group.Clock().Now().fine, g0.fine);
}

TEST_F(SiteFlow, FrameSecondsOfUnsetClocksAndMidnight) {
    struct Case {
        const char* start;
        std::int64_t firstSecond;
        const char* lastTimeText;  // the time text's clock part at the last picture
    };
    const Case cases[] = {
        // A recorder whose clock was never set plays from 09:00 that day.
        {"1970-01-01 00:00:10", 9 * 3600 + 10, "09:00:13"},
        // Past midnight the second keeps rising; the text stays at 23 o'clock.
        {"2026-12-31 23:59:58", Seconds(2026, 12, 31, 23, 59, 58), "23:00:01"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const std::string path =
            Recording(std::string("t").append(std::to_string(n++)).append(".ssf"),
                      std::string("--start \"") + c.start + "\" --duration-ms 3600");
        auto& site = group.Site(3);
        auto& display = displays[3];
        ASSERT_TRUE(site.OpenChannel(Record(path)));
        group.Clock().SetSecond(c.firstSecond);
        ASSERT_TRUE(group.Beat().IsActive() || group.Start());
        group.Play();
        std::int64_t previous = 0;
        ASSERT_TRUE(WaitUntil(
            [&] {
                const std::int64_t s = site.CurrentFrameSecond();
                EXPECT_GE(s, previous);
                if (s != 0) previous = s;
                return display.ShownCount() > 0 && site.EndOfFile();
            },
            15s));
        EXPECT_EQ(site.CurrentFrameSecond(), c.firstSecond + 3);
        EXPECT_TRUE(display.TimeText().startsWith(QString::fromLatin1(c.lastTimeText)))
            << display.TimeText().toStdString();
        site.CloseChannel();
    }
}

}  // namespace
}  // namespace tarnwell::test
