// Sound only where it belongs, key frames only at the fastest speeds, and the global time
// jumping over an hour nobody recorded.

#include <set>

#include "playback/speed.h"
#include "playback_fixture.h"

namespace tarnwell::test {
namespace {

using namespace std::chrono_literals;

class SiteSoundAndGaps : public PlaybackFixture {};

TEST_F(SiteSoundAndGaps, SoundOnlyAtNormalSpeedForwardUnpausedUnmuted) {
    // At 10 frames a second the 60 seconds hold far more than the five cases below use, so the end
    // of the recording does not silence a case.
    const std::string path =
        Recording("a.ssf", "--duration-ms 60000 --fps 10 --gop 10 --audio ulaw --size 176x144");
    auto& site = group.Site(0);
    group.SetSelectedChannel(0);
    ASSERT_TRUE(site.OpenChannel(Record(path)));
    group.Clock().SetSecond(Seconds(2026, 12, 16, 10, 0, 0));
    ASSERT_TRUE(group.Start());
    group.Play();
    // Every case starts from audible playback, so sound has to be running before the first one.
    ASSERT_TRUE(WaitUntil([&] { return site.AudioPlaying(); }, 10s));
    // The sound heard moves on while it plays.
    const std::uint32_t heard = site.AudioHeard_ms();
    ASSERT_TRUE(WaitUntil([&] { return site.AudioHeard_ms() > heard + 500; }, 5s));

    // Each case enters one silent state and then undoes it. The leave step matters as much as the
    // enter step, because the next case relies on normal speed, forward play and full volume.
    struct Case {
        const char* name;
        std::function<void()> enter;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"paused", [&] { group.Pause(); }, [&] { group.Play(); }},
        {"muted",
         [&] {
             group.SetVolumePosition(0);
             group.Play();
         },
         [&] {
             group.SetVolumePosition(10000);
             group.Play();
         }},
        {"2x", [&] { group.SetSpeedPosition(4); }, [&] { group.SetSpeedPosition(3); }},
        {"1/2x", [&] { group.SetSpeedPosition(2); }, [&] { group.SetSpeedPosition(3); }},
        {"backward", [&] { group.PlayBackward(); }, [&] { group.Play(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.enter();
        // Gives the sound time to stop before it is checked.
        Spin(600ms);
        EXPECT_FALSE(site.AudioPlaying());
        // The heard position must stay exactly equal for half a second, which also catches sound
        // that still advances while AudioPlaying reports false.
        const std::uint32_t still = site.AudioHeard_ms();
        Spin(500ms);
        EXPECT_EQ(site.AudioHeard_ms(), still);
        c.leave();
        EXPECT_TRUE(WaitUntil([&] { return site.AudioPlaying(); }, 5s));
    }
}

TEST_F(SiteSoundAndGaps, EightTimesPlaysKeyFramesOnlyAndSilently) {
    // Long enough that the time line at 8x is still inside it when a busy machine has shown the
    // twentieth picture.
    const std::string path =
        Recording("k.ssf", "--duration-ms 300000 --fps 10 --gop 10 --audio ulaw --size 176x144");
    auto& site = group.Site(0);
    auto& display = displays[0];
    ASSERT_TRUE(site.OpenChannel(Record(path)));
    group.Clock().SetSecond(Seconds(2026, 12, 16, 10, 0, 0));
    ASSERT_TRUE(group.Start());
    group.SetSpeedPosition(6);  // "8x"
    group.Play();
    // The pictures in the order shown. The first may come twice: shown as soon as it is decoded,
    // and again when Play turns the channel to fast forward from it (under load the turn can come
    // after it was shown); it counts once.
    const auto shownTimes = [&] {
        std::vector<std::uint32_t> times;
        for (const auto& shown : display.ShownFrames()) times.push_back(shown.time_ms);
        if (times.size() >= 2 && times[0] == times[1]) times.erase(times.begin());
        return times;
    };
    ASSERT_TRUE(WaitUntil([&] { return shownTimes().size() >= 20; }, 60s));
    // The site reads key frames only (the window would show nothing else at this speed anyway).
    for (const auto& taken : display.TakenFrames()) {
        EXPECT_TRUE(taken.key) << taken.time_ms;
        EXPECT_EQ(taken.time_ms % 1000, 0u);  // a key frame every second
    }
    for (const auto& shown : display.ShownFrames()) {
        EXPECT_TRUE(shown.key) << shown.time_ms;
        EXPECT_EQ(shown.time_ms % 1000, 0u);
    }
    EXPECT_FALSE(site.AudioPlaying());
    EXPECT_EQ(site.Command(), playback::kPlayFastForward);
    // The pictures move on, each a new one.
    const std::vector<std::uint32_t> times = shownTimes();
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GT(times[i], times[i - 1]) << i;
    EXPECT_GE(times.back() - times.front(), 19000u);
}

TEST_F(SiteSoundAndGaps, AnHourNobodyRecordedIsCrossedWithinASecondAndAHalf) {
    for (int i = 0; i < 3; ++i) {
        const std::string path =
            Recording(std::string("g").append(std::to_string(i)).append(".ssf"),
                      "--start \"2026-12-16 11:00:00\" --duration-ms 8000 --size 176x144 --seed " +
                          std::to_string(i + 1));
        ASSERT_TRUE(group.Site(i).OpenChannel(Record(path)));
    }
    // The time line stands an hour before any recording.
    group.Clock().SetSecond(Seconds(2026, 12, 16, 10, 0, 0));
    ASSERT_TRUE(group.Start());
    group.Play();
    // All three sites must be waiting before the stopwatch starts, so the time taken to open and
    // start them is not counted as crossing time.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return group.Site(0).WaitingForData() && group.Site(1).WaitingForData() &&
                   group.Site(2).WaitingForData();
        },
        10s));
    const auto waiting = std::chrono::steady_clock::now();
    // At normal speed these 3600 seconds would take an hour, so only a jump can meet the 10 s
    // limit.
    ASSERT_TRUE(
        WaitUntil([&] { return group.Clock().Second() >= Seconds(2026, 12, 16, 11, 0, 0); }, 10s));
    const auto crossed_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - waiting)
                                .count();
    EXPECT_LE(crossed_ms, 1500);
    // The time line lands on the recordings, not past them, and they play on.
    EXPECT_LE(group.Clock().Second(), Seconds(2026, 12, 16, 11, 0, 2));
    // Counted after the jump, so more than ten further pictures prove that playback resumed.
    const std::size_t before = displays[1].ShownCount();
    ASSERT_TRUE(WaitUntil([&] { return displays[1].ShownCount() > before + 10; }, 5s));
}

}  // namespace
}  // namespace tarnwell::test
