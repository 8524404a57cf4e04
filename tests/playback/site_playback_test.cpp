// Real sites on ssfgen recordings: opening and feeding frames, the clocks on the global time
// line, speeds, and the global time's own arithmetic.

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>

#include "playback/speed.h"
#include "playback/texts.h"
#include "playback_fixture.h"

namespace tarnwell::test {
namespace {

using namespace std::chrono_literals;
using playback::GlobalClock;
using playback::PlayState;

const char* const kStart = "--start \"2026-12-16 10:00:00\"";

TEST(GlobalClockTest, BackwardFromSubSecondFiveBorrowsOneSecond) {
    GlobalClock clock;
    clock.Set({1000, 5 * GlobalClock::kFinePerUnit});
    clock.Advance(80, false);  // one 25 ms tick at 1x
    EXPECT_EQ(clock.Now().second, 999);
    EXPECT_EQ(clock.Now().Units(), 395u);
    // Forward from 395 carries into the next second.
    clock.Advance(80, true);
    clock.Advance(80, true);
    EXPECT_EQ(clock.Now().second, 1000);
    EXPECT_EQ(clock.Now().Units(), 15u);
}

TEST(GlobalClockTest, StandsStillWhileNoChannelPlays) {
    for (int position = 0; position < playback::kSpeedCodeCount; ++position) {
        GlobalClock clock;
        clock.SetSecond(5000);
        std::vector<playback::ChannelSite*> none;
        playback::Heartbeat beat(clock, none, nullptr);
        beat.SetSpeedPosition(position);
        beat.SetMultiChannelMode(false);
        beat.SetPlayState(PlayState::kForward);
        // No channel plays: the time stands still.
        for (int i = 0; i < 400; ++i) beat.Tick(1);
        EXPECT_EQ(clock.Second(), 5000) << position;
    }
}

class SitePlayback : public PlaybackFixture {};

TEST_F(SitePlayback, OpenFeedsEveryFrameThroughTheFeedInOrder) {
    const std::string path = Recording("a.ssf", std::string(kStart) + " --duration-ms 3000");
    auto& site = group.Site(0);
    ASSERT_TRUE(site.OpenChannel(Record(path)));
    EXPECT_TRUE(site.Alive());
    group.Clock().SetSecond(Seconds(2026, 12, 16, 10, 0, 0));
    ASSERT_TRUE(group.Start());
    group.Play();
    ASSERT_TRUE(WaitUntil([&] { return displays[0].ShownCount() >= 45; }, 10s));
    const auto shown = displays[0].ShownFrames();
    // 15 fps: frames every 66-67 ms, in order, the first a key frame.
    EXPECT_TRUE(shown.front().key);
    for (std::size_t i = 1; i < shown.size(); ++i) {
        EXPECT_GT(shown[i].time_ms, shown[i - 1].time_ms);
        EXPECT_LE(shown[i].time_ms - shown[i - 1].time_ms, 67u);
    }
    EXPECT_EQ(site.CurrentFrameSecond(), Seconds(2026, 12, 16, 10, 0, shown.back().time_ms / 1000));
    EXPECT_EQ(site.SnapshotBaseName().left(8), QStringLiteral("20261216"));
    EXPECT_TRUE(site.SnapshotBaseName().endsWith(QStringLiteral("_CH01")));
}

TEST_F(SitePlayback, OpenFailuresAreReportedWithoutOpening) {
    QStringList errors;
    playback::SiteHooks hooks;
    hooks.showError = [&](const QString& text) { errors << text; };
    auto& site = group.Site(1);
    site.SetHooks(hooks);
    // Missing file: nothing shown, not opened.
    EXPECT_FALSE(site.OpenChannel(Record((dir / "missing.ssf").string())));
    EXPECT_TRUE(errors.isEmpty());
    // A file that is not a backup: the source's text in a box, "File Open Failure" on the window.
    const auto junk = dir / "junk.ssf";
    { std::ofstream(junk) << std::string(100, 'x'); }
    EXPECT_FALSE(site.OpenChannel(Record(junk.string())));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral("File header corrupted\n"));
    EXPECT_EQ(displays[1].Status(), QStringLiteral("File Open Failure"));
    EXPECT_FALSE(site.Alive());
    EXPECT_EQ(site.PlayCommand(playback::kPlayForward), 0);
}

// A stream whose decoder cannot start: the channel closes and its window says why, also when the
// decoder's answer comes after the start returned.
TEST_F(SitePlayback, ADecoderThatCannotStartClosesTheChannelWithItsText) {
    const std::string path = Recording("d.ssf", std::string(kStart) + " --duration-ms 2000");
    auto& site = group.Site(3);
    auto& display = displays[3];
    display.failDecode = true;
    ASSERT_TRUE(site.OpenChannel(Record(path)));
    site.PlayCommand(playback::kPlayForward);
    ASSERT_TRUE(WaitUntil([&] { return !site.Alive(); }, 10s));
    Spin(100ms);
    EXPECT_EQ(
        display.Status().toStdString(),
        QCoreApplication::translate("playback", playback::kTextStreamCorrupted).toStdString());
}

// Runs `read` until it saw the clocks as one tick left them: under load the heartbeat may catch up
// several periods between two reads.
template <typename Read>
auto BetweenTicks(const playback::Heartbeat& beat, Read read) {
    for (;;) {
        const std::uint64_t before = beat.TickSequence();
        auto out = read();
        if (before % 2 == 0 && beat.TickSequence() == before) return out;
    }
}

// Starts `count` busy processes, stopped when the guard goes.
struct BusyProcesses {
    explicit BusyProcesses(int count) {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                for (std::uint64_t n = 0;; n = n * 3 + 1) asm volatile("" : "+r"(n));
            }
            pids.push_back(pid);
        }
    }
    ~BusyProcesses() {
        for (pid_t pid : pids) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    std::vector<pid_t> pids;
};

TEST_F(SitePlayback, TenSecondsAtNormalSpeedMoveEveryClockWithTheGlobalTime) {
    constexpr int kSites = 4;
    for (int i = 0; i < kSites; ++i) {
        const std::string path =
            Recording(std::string("c").append(std::to_string(i)).append(".ssf"),
                      std::string(kStart) + " --duration-ms 16000 --channel " + std::to_string(i) +
                          " --seed " + std::to_string(i + 1));
        ASSERT_TRUE(group.Site(i).OpenChannel(Record(path)));
    }
    group.Clock().SetSecond(Seconds(2026, 12, 16, 10, 0, 0));
    ASSERT_TRUE(group.Start());
    group.Play();
    Spin(1500ms);  // first pictures, clocks set
    BusyProcesses busy(2);
    struct Sample {
        GlobalClock::Time global;
        std::array<std::int64_t, kSites> clocks{};
    };
    const auto sample = [&] {
        return BetweenTicks(group.Beat(), [&] {
            Sample out{group.Clock().Now(), {}};
            for (int i = 0; i < kSites; ++i) out.clocks[i] = group.Site(i).ClockMs();
            return out;
        });
    };
    std::array<int, kSites> r0{};
    for (int i = 0; i < kSites; ++i) r0[i] = group.Site(i).ResyncCount();
    const Sample s0 = sample();
    const auto g0 = s0.global;
    const auto& c0 = s0.clocks;
    const auto t0 = std::chrono::steady_clock::now();
    Spin(10s);
    const Sample s1 = sample();
    const auto g1 = s1.global;
    const auto real_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
            .count();
    const auto& c1 = s1.clocks;
    const std::int64_t global_ms =
        g1.MillisecondsSince(g0.second) - g0.MillisecondsSince(g0.second);
    // The global time follows real time (ticks missed under load are caught up).
    EXPECT_NEAR(static_cast<double>(global_ms), static_cast<double>(real_ms), 150.0);
    EXPECT_EQ((global_ms + 500) / 1000, 10);
    for (int i = 0; i < kSites; ++i) {
        EXPECT_NEAR(static_cast<double>(c1[i] - c0[i]), static_cast<double>(global_ms), 25.0) << i;
        EXPECT_EQ(group.Site(i).ResyncCount(), r0[i]) << i;
        EXPECT_GT(displays[static_cast<std::size_t>(i)].ShownCount(), 140u) << i;
    }
}

// Each speed plays on a group of its own (its own time line and heartbeat), all seven at once:
// 20 s windows for every speed in the wall time of one.
TEST_F(SitePlayback, EverySpeedKeepsClockAndGlobalTimeTogetherWithoutResync) {
    // 20 s at 8x reads 160 s of recording.
    const std::string path =
        Recording("s.ssf", std::string(kStart) + " --duration-ms 200000 --fps 10 --gop 10");
    struct Lane {
        FakeDisplay display;  // outlives the group's sites
        playback::ChannelGroup group;
    };
    std::array<std::unique_ptr<Lane>, playback::kSpeedCodeCount> lanes;
    for (auto& lane : lanes) {
        lane = std::make_unique<Lane>();
        auto& site = lane->group.Site(0);
        site.SetDisplay(&lane->display);
        ASSERT_TRUE(site.OpenChannel(Record(path)));
        lane->group.Clock().SetSecond(Seconds(2026, 12, 16, 10, 0, 0));
        ASSERT_TRUE(lane->group.Start());
        lane->group.Play();
    }
    ASSERT_TRUE(WaitUntil([&] {
        for (const auto& lane : lanes) {
            if (lane->display.ShownCount() == 0) return false;
        }
        return true;
    }));
    for (std::size_t position = 0; position < lanes.size(); ++position) {
        lanes[position]->group.SetSpeedPosition(static_cast<int>(position));
    }
    Spin(1200ms);  // the direction changes and the clock sets settle
    struct Mark {
        GlobalClock::Time global;
        std::int64_t clock_ms = 0;
        int resyncs = 0;
    };
    std::array<Mark, playback::kSpeedCodeCount> start{};
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        auto& group = lanes[i]->group;
        start[i] = BetweenTicks(group.Beat(), [&] {
            return Mark{group.Clock().Now(), group.Site(0).ClockMs(), group.Site(0).ResyncCount()};
        });
    }
    Spin(20s);
    for (std::size_t position = 0; position < lanes.size(); ++position) {
        auto& group = lanes[position]->group;
        const Mark end = BetweenTicks(group.Beat(), [&] {
            return Mark{group.Clock().Now(), group.Site(0).ClockMs(), 0};
        });
        const GlobalClock::Time g0 = start[position].global;
        const GlobalClock::Time g1 = end.global;
        const double global =
            static_cast<double>(g1.MillisecondsSince(g0.second) - g0.MillisecondsSince(g0.second));
        const double clock =
            static_cast<double>(end.clock_ms) - static_cast<double>(start[position].clock_ms);
        ASSERT_GT(global, 0.0) << position;
        EXPECT_NEAR(clock / global, 1.0, 0.02) << "position " << position;
        EXPECT_EQ(group.Site(0).ResyncCount(), start[position].resyncs) << "position " << position;
    }
    for (auto& lane : lanes) lane->group.Shutdown();
}

}  // namespace
}  // namespace tarnwell::test
