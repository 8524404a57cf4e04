// The channel clock as the user sees it: sites with real video windows and decode threads,
// offscreen, on generated recordings whose pictures carry their frame number in a band. Each case
// does what a user does with the controls and reads which picture every cell shows: steps after a
// pause, a seek while paused, Play after a seek, the notices after a seek and a read error in the
// middle of a file.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "playback/channel_group.h"
#include "render/video_window.h"
#include "render/window_test_support.h"
#include "ssf/format/recording_time.h"
#include "support/cli_runner.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace tarnwell::test {
namespace {

using namespace std::chrono_literals;

constexpr int kCells = 2;
constexpr int kFps = 10;  // picture n lies at n * 100 ms

std::int64_t At(int second) {
    return ssf::RecordingSeconds({2026, 12, 16, 10, 0, second});
}

class WindowClock : public ::testing::Test {
  protected:
    WindowClock() {
        for (int i = 0; i < kCells; ++i) {
            auto& w = windows[static_cast<std::size_t>(i)];
            w = std::make_unique<render::VideoWindow>(i, nullptr);
            w->resize(176, 144);
            w->SetCaptionFlags(render::CaptionFlags{false, false, false, false, false});
            w->SetDeinterlaceMode(0);
            group->Site(i).SetDisplay(w.get());
        }
    }
    ~WindowClock() override { group->Shutdown(); }

    std::string Recording(const std::string& name, int channel, int duration_ms) {
        return SsfgenFile(SSFGEN_PATH, dir, name,
                          "--size 176x144 --fps " + std::to_string(kFps) + " --gop 10 " +
                              "--duration-ms " + std::to_string(duration_ms) +
                              " --start '2026-12-16 10:00:00' --channel " +
                              std::to_string(channel));
    }

    // Opens a recording in each cell and plays from its start.
    void OpenAndPlay(int duration_ms) {
        for (int i = 0; i < kCells; ++i) {
            ChannelOpen(i, Recording("c" + std::to_string(i) + ".ssf", i, duration_ms));
        }
        group->Clock().SetSecond(At(0));
        ASSERT_TRUE(group->Start());
        group->Play();
    }
    void ChannelOpen(int cell, const std::string& path) {
        playback::ChannelOpenRecord r;
        r.filePath = QString::fromStdString(path);
        ASSERT_TRUE(group->Site(cell).OpenChannel(r));
    }

    int Shown(int cell) {
        return render::ReadBand(windows[static_cast<std::size_t>(cell)]->GrabPicture());
    }
    // Waits until every cell shows a picture of at least `n`.
    bool AllReach(int n) {
        return WaitUntil(
            [&] {
                for (int i = 0; i < kCells; ++i) {
                    if (Shown(i) < n) return false;
                }
                return true;
            },
            30s);
    }
    // Lets `ticks` heartbeats pass while the test thread handles events.
    void Beats(std::uint64_t ticks) {
        const std::uint64_t until = group->Beat().TickCount() + ticks;
        ASSERT_TRUE(WaitUntil([&] { return group->Beat().TickCount() >= until; }, 30s));
    }
    // Every cell shows `pictures` pictures past what it showed in `before`.
    static void ExpectMovedBy(const std::array<int, kCells>& now,
                              const std::array<int, kCells>& before, int pictures) {
        for (std::size_t i = 0; i < now.size(); ++i) {
            EXPECT_EQ(now[i], before[i] + pictures) << "cell " << i;
        }
    }

    // What every cell shows once nothing changes over a second of heartbeats.
    std::array<int, kCells> Settled() {
        std::array<int, kCells> now{};
        for (int attempt = 0; attempt < 20; ++attempt) {
            for (int i = 0; i < kCells; ++i) now[static_cast<std::size_t>(i)] = Shown(i);
            Beats(40);
            bool same = true;
            for (int i = 0; i < kCells; ++i) same = same && Shown(i) == now[std::size_t(i)];
            if (same) return now;
        }
        ADD_FAILURE() << "the cells never settled";
        return now;
    }

    TempDir dir;
    std::array<std::unique_ptr<render::VideoWindow>, kCells> windows;
    // Made after the windows and destroyed before them: closing the sites stops the decode
    // threads the windows run.
    std::unique_ptr<playback::ChannelGroup> group = std::make_unique<playback::ChannelGroup>();
};

// Pause, three steps forward, Pause again: each step shows exactly the next picture in every
// cell, and the Pause after the steps shows nothing more (the pictures already decoded wait
// for the clock, which stands).
TEST_F(WindowClock, StepsAfterAPauseShowOnePictureEachInEveryCell) {
    OpenAndPlay(30000);
    ASSERT_TRUE(AllReach(15));
    group->Pause();
    const auto paused = Settled();
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        group->StepForward();
        for (int i = 0; i < kCells; ++i) {
            const int want = paused[static_cast<std::size_t>(i)] + step;
            EXPECT_TRUE(WaitUntil([&] { return Shown(i) == want; }, 30s))
                << "cell " << i << " shows " << Shown(i) << ", not " << want;
        }
        const auto after = Settled();
        ExpectMovedBy(after, paused, step);
    }
    group->Pause();
    const auto end = Settled();
    ExpectMovedBy(end, paused, 3);
}

// A step forward while paused in backward play turns the channel forward from the picture shown
// and shows exactly one picture, not one ahead of it; the next step shows the next picture.
TEST_F(WindowClock, AStepForwardOutOfBackwardPlayShowsOnePictureThenTheNext) {
    OpenAndPlay(20000);
    ASSERT_TRUE(AllReach(100));
    group->PlayBackward();
    const int from = Shown(0);
    ASSERT_TRUE(WaitUntil([&] { return Shown(0) >= 0 && Shown(0) <= from - 20; }, 30s))
        << "backward play never left " << from;
    group->Pause();
    const auto paused = Settled();
    group->StepForward();
    for (int i = 0; i < kCells; ++i) {
        EXPECT_TRUE(
            WaitUntil([&] { return Shown(i) != paused[static_cast<std::size_t>(i)]; }, 30s) ||
            Shown(i) == paused[static_cast<std::size_t>(i)])
            << "cell " << i;
    }
    const auto first = Settled();
    for (int i = 0; i < kCells; ++i) {
        const int was = paused[static_cast<std::size_t>(i)];
        const int now = first[static_cast<std::size_t>(i)];
        EXPECT_GE(now, was) << "cell " << i << " stepped backward";
        EXPECT_LE(now, was + 1) << "cell " << i << " ran ahead of one picture";
    }
    group->StepForward();
    for (int i = 0; i < kCells; ++i) {
        const int want = first[static_cast<std::size_t>(i)] + 1;
        EXPECT_TRUE(WaitUntil([&] { return Shown(i) == want; }, 30s))
            << "cell " << i << " shows " << Shown(i) << ", not " << want;
    }
    const auto second = Settled();
    ExpectMovedBy(second, first, 1);
}

// A seek while paused shows the sought picture in every cell at once, reads no further than the
// buffer holds, and Play goes on from there.
TEST_F(WindowClock, ASeekWhilePausedShowsTheSoughtPictureAndStaysStill) {
    OpenAndPlay(30000);
    ASSERT_TRUE(AllReach(10));
    group->Pause();
    Settled();
    group->SeekToTime(At(20));
    for (int i = 0; i < kCells; ++i) {
        EXPECT_TRUE(WaitUntil([&] { return Shown(i) == 200; }, 30s))
            << "cell " << i << " shows " << Shown(i);
    }
    const auto still = Settled();
    for (int i = 0; i < kCells; ++i) {
        playback::ChannelSite& site = group->Site(i);
        EXPECT_EQ(still[static_cast<std::size_t>(i)], 200) << "cell " << i;
        // The source stops at the high-water mark and stays there.
        EXPECT_TRUE(
            WaitUntil([&] { return site.Source() != nullptr && site.Source()->IsPaused(); }, 30s))
            << "cell " << i;
        EXPECT_LE(site.BufferedFrames(), site.BufferLimit() + 1) << "cell " << i;
    }
    group->Play();
    int lowest = 1 << 30;
    EXPECT_TRUE(WaitUntil(
        [&] {
            int least = 1 << 30;
            for (int i = 0; i < kCells; ++i) least = std::min(least, Shown(i));
            lowest = std::min(lowest, least < 0 ? lowest : least);
            return least >= 215;
        },
        30s));
    EXPECT_GE(lowest, 200);
}

// After a seek while playing, Pause and Play go on from the picture shown, not from the seek.
TEST_F(WindowClock, PlayAfterASeekGoesOnFromThePictureShown) {
    OpenAndPlay(30000);
    ASSERT_TRUE(AllReach(5));
    group->SeekToTime(At(20));
    ASSERT_TRUE(AllReach(215));
    group->Pause();
    const auto paused = Settled();
    group->Play();
    int lowest = 1 << 30;
    EXPECT_TRUE(WaitUntil(
        [&] {
            int least = 1 << 30;
            for (int i = 0; i < kCells; ++i) least = std::min(least, Shown(i));
            if (least >= 0) lowest = std::min(lowest, least);
            return least >= paused[0] + 10;
        },
        30s));
    EXPECT_GE(lowest, std::min(paused[0], paused[1]));
}

// "End of File" goes when the user seeks back into the file (paused, so that the sought picture
// stays to be read).
TEST_F(WindowClock, ASeekBackClearsEndOfFile) {
    OpenAndPlay(3000);
    render::VideoWindow& w = *windows[0];
    ASSERT_TRUE(WaitUntil([&] { return w.NoticeText() == QStringLiteral("End of File"); }, 30s));
    group->Pause();
    group->SeekToTime(At(1));
    EXPECT_TRUE(w.NoticeText().isEmpty()) << w.NoticeText().toStdString();
    EXPECT_FALSE(group->Site(0).EndOfFile());
    EXPECT_TRUE(WaitUntil([&] { return Shown(0) == 10; }, 30s)) << Shown(0);
}

// Backward play across two files of a channel: at the start of the later file the earlier one
// opens and plays backward from its end, with the time line at that end.
TEST_F(WindowClock, BackwardIntoTheEarlierFileGoesOnFromItsEnd) {
    SsfgenFile(SSFGEN_PATH, dir, "10000000.ssf",
               "--size 176x144 --fps 10 --gop 10 --duration-ms 5000 "
               "--start '2026-12-16 10:00:00' --channel 0");
    const std::string later = SsfgenFile(SSFGEN_PATH, dir, "10000500.ssf",
                                         "--size 176x144 --fps 10 --gop 10 --duration-ms 5000 "
                                         "--start '2026-12-16 10:00:05' --channel 0");
    playback::ChannelSite& site = group->Site(0);
    QObject::connect(&site, &playback::ChannelSite::openPreviousFile,
                     [this](int channel, const playback::ChannelOpenRecord& record) {
                         group->OpenNeighbour(channel, record);
                     });
    site.SetFileList(QString::fromStdString(dir.Path().string()),
                     {QStringLiteral("10000000"), QStringLiteral("10000500")}, 1);
    ChannelOpen(0, later);
    group->Clock().SetSecond(At(7));
    ASSERT_TRUE(group->Start());
    group->PlayBackward();
    ASSERT_TRUE(WaitUntil([&] { return site.FileIndex() == 0 && site.Alive(); }, 30s));
    // The time line stands at the earlier file's end, not its start, and its last pictures show.
    EXPECT_GE(group->Clock().Second(), At(3));
    EXPECT_TRUE(WaitUntil([&] { return Shown(0) >= 20 && Shown(0) <= 49; }, 30s)) << Shown(0);
    EXPECT_GE(group->Clock().Second(), At(2));
}

// Backward play from a picture of forward play goes back from it: nothing ahead of it shows on
// the way (a turn from the frames read ahead showed the second key frame ahead first).
TEST_F(WindowClock, BackwardFromForwardPlayNeverShowsAPictureAhead) {
    ChannelOpen(0, SsfgenFile(SSFGEN_PATH, dir, "g.ssf",
                              "--size 176x144 --fps 30 --gop 60 --duration-ms 20000 "
                              "--start '2026-12-16 10:00:00' --channel 0"));
    group->Clock().SetSecond(At(0));
    ASSERT_TRUE(group->Start());
    group->Play();
    // Past the middle of a two-second group: the key frame nearest to the pictures read ahead is
    // the next one.
    ASSERT_TRUE(WaitUntil([&] { return Shown(0) >= 155; }, 30s));
    const int turnedAt = Shown(0);
    group->PlayBackward();
    int highest = -1;
    EXPECT_TRUE(WaitUntil(
        [&] {
            const int now = Shown(0);
            highest = std::max(highest, now);
            return now >= 0 && now <= turnedAt - 60;
        },
        30s))
        << Shown(0);
    // One picture more may have fallen due while the turn was made.
    EXPECT_LE(highest, turnedAt + 1);
}

// Pause, then Play: the pictures go on from where they stood, not from a key frame before or
// after them (a ten-second group makes either visible).
TEST_F(WindowClock, PlayAfterPauseGoesOnFromThePicture) {
    ChannelOpen(0, SsfgenFile(SSFGEN_PATH, dir, "long-gop.ssf",
                              "--size 176x144 --fps 30 --gop 300 --duration-ms 20000 "
                              "--start '2026-12-16 10:00:00' --channel 0"));
    group->Clock().SetSecond(At(0));
    ASSERT_TRUE(group->Start());
    group->Play();
    ASSERT_TRUE(WaitUntil([&] { return Shown(0) >= 180; }, 30s));
    group->Pause();
    int paused = Shown(0);
    for (int attempt = 0; attempt < 20; ++attempt) {
        Beats(40);
        if (Shown(0) == paused) break;
        paused = Shown(0);
    }
    group->Play();
    int lowest = 1 << 30, highest = -1;
    EXPECT_TRUE(WaitUntil(
        [&] {
            const int now = Shown(0);
            if (now >= 0) {
                lowest = std::min(lowest, now);
                highest = std::max(highest, now);
            }
            return now >= paused + 10;
        },
        30s));
    EXPECT_GE(lowest, paused);
    EXPECT_LE(highest, paused + 20);
}

// The caption's clock is the second of the picture shown, not of the frame taken ahead of it:
// paused on the last picture of a second forward, and on a key frame backward.
TEST_F(WindowClock, TheCaptionSaysThePicturesOwnSecond) {
    OpenAndPlay(30000);
    ASSERT_TRUE(AllReach(12));
    group->Pause();
    Settled();
    for (int step = 0; step < 10 && Shown(0) % 10 != 9; ++step) {
        const int before = Shown(0);
        group->StepForward();
        ASSERT_TRUE(WaitUntil([&] { return Shown(0) == before + 1; }, 30s));
    }
    const auto CaptionSecond = [&] {
        // "HH:mm:ss ( date )"
        return windows[0]->TimeText().mid(6, 2).toInt();
    };
    const auto forward = Settled();
    ASSERT_EQ(forward[0] % 10, 9);
    EXPECT_EQ(CaptionSecond(), forward[0] / 10) << windows[0]->TimeText().toStdString();
    group->PlayBackward();
    ASSERT_TRUE(WaitUntil([&] { return Shown(0) >= 0 && Shown(0) < forward[0] - 10; }, 30s));
    group->Pause();
    const auto backward = Settled();
    EXPECT_EQ(CaptionSecond(), backward[0] / 10)
        << windows[0]->TimeText().toStdString() << " on picture " << backward[0];
}

// POS lines after a seek back: those of the new position only, in time order, each once, none
// missing (a line taken before the seek must not show after it).
TEST_F(WindowClock, PosLinesAfterASeekBackComeInOrderOnce) {
    ChannelOpen(0, SsfgenFile(SSFGEN_PATH, dir, "pos.ssf",
                              "--size 176x144 --fps 10 --gop 10 --duration-ms 30000 --pos-ms 1000 "
                              "--start '2026-12-16 10:00:00' --channel 0 --seed 0"));
    group->Clock().SetSecond(At(0));
    ASSERT_TRUE(group->Start());
    group->Play();
    ASSERT_TRUE(WaitUntil([&] { return Shown(0) >= 100; }, 30s));
    group->SeekToTime(At(3));
    ASSERT_TRUE(WaitUntil([&] { return Shown(0) >= 75 && Shown(0) < 100; }, 30s)) << Shown(0);
    group->Pause();
    const auto paused = Settled();
    // "0005 ...": the number is the record's second (its first four bytes are the flag word).
    std::vector<int> seconds;
    for (const QString& line : windows[0]->PosLines()) seconds.push_back(line.left(4).toInt());
    ASSERT_FALSE(seconds.empty());
    EXPECT_EQ(seconds.front(), 3) << windows[0]->PosLines().join(" | ").toStdString();
    for (std::size_t k = 1; k < seconds.size(); ++k) {
        EXPECT_EQ(seconds[k], seconds[k - 1] + 1)
            << windows[0]->PosLines().join(" | ").toStdString();
    }
    EXPECT_LE(seconds.back(), paused[0] / 10);
    EXPECT_GE(seconds.back(), paused[0] / 10 - 1);
}

// A file cut short in the middle: its read error is shown and the channel stays open, so a seek
// back plays it again.
TEST_F(WindowClock, AReadErrorLeavesTheControlsWorking) {
    const std::string path = Recording("cut.ssf", 0, 6000);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    std::filesystem::remove(std::filesystem::path(path).replace_extension(".inx"));
    ChannelOpen(0, path);
    group->Clock().SetSecond(At(0));
    ASSERT_TRUE(group->Start());
    group->Play();
    render::VideoWindow& w = *windows[0];
    ASSERT_TRUE(WaitUntil([&] { return w.StatusText().startsWith("File Reading Error"); }, 30s))
        << w.StatusText().toStdString();
    playback::ChannelSite& site = group->Site(0);
    EXPECT_TRUE(site.Alive());
    group->Pause();
    group->SeekToTime(At(1));
    // The seek takes the text away at once. Reading on from the sought second (also while
    // paused) meets the cut again and tells it again; how soon is the machine's matter.
    EXPECT_FALSE(w.StatusText().startsWith("File Reading Error"));
    EXPECT_TRUE(WaitUntil([&] { return Shown(0) == 10; }, 30s)) << Shown(0);
    group->Play();
    EXPECT_TRUE(WaitUntil([&] { return Shown(0) >= 15; }, 30s)) << Shown(0);
    EXPECT_TRUE(site.Alive());
    EXPECT_TRUE(WaitUntil([&] { return w.StatusText().startsWith("File Reading Error"); }, 30s))
        << w.StatusText().toStdString();
}

}  // namespace
}  // namespace tarnwell::test
