// 200 random command sequences on the 16 sites and the play controls, under a watchdog: nothing
// hangs, nothing crashes, and every close returns promptly.

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "playback_fixture.h"

namespace tarnwell::test {
namespace {

using namespace std::chrono_literals;

class RandomSequences : public PlaybackFixture {};

TEST_F(RandomSequences, TwoHundredSequencesNeverHang) {
    constexpr int kFiles = 4;
    std::vector<std::string> files;
    for (int i = 0; i < kFiles; ++i) {
        // One file with sound and POS lines, so the audio pump and the POS thread take part.
        const std::string extras = i == 0 ? " --audio ulaw --pos-ms 500" : "";
        files.push_back(Recording(std::string("r").append(std::to_string(i)).append(".ssf"),
                                  "--size 176x144 --fps 15 --gop 5 --duration-ms 4000 --seed " +
                                      std::to_string(i + 1) + extras));
    }
    ASSERT_TRUE(group.Start());
    const std::int64_t base = Seconds(2026, 12, 16, 10, 0, 0);
    group.Clock().SetSecond(base);

    // The watchdog: a sequence that has not finished in 20 s is a hang.
    std::atomic<int> progress{0};
    std::atomic<bool> done{false};
    std::string current;
    std::mutex currentLock;
    std::thread watchdog([&] {
        int last = -1;
        auto since = std::chrono::steady_clock::now();
        while (!done) {
            std::this_thread::sleep_for(100ms);
            if (progress != last) {
                last = progress;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > 20s) {
                std::lock_guard lock(currentLock);
                std::fprintf(stderr, "watchdog: sequence %d hangs: %s\n", last, current.c_str());
                // Where every thread stands, for the report (when a debugger is at hand).
                const std::string dump = "gdb -p " + std::to_string(getpid()) +
                                         " -batch -ex 'thread apply all bt' 1>&2 2>/dev/null";
                static_cast<void>(std::system(dump.c_str()));
                std::abort();
            }
        }
    });

    std::mt19937 random(20261216);
    std::int64_t maxClose_us = 0;
    for (int sequence = 0; sequence < 200; ++sequence) {
        std::string steps;
        const int sites = 1 + static_cast<int>(random() % 4);
        for (int s = 0; s < sites; ++s) {
            const int index = static_cast<int>(random() % playback::ChannelGroup::kChannels);
            steps += "open" + std::to_string(index) + " ";
            {
                std::lock_guard lock(currentLock);
                current = steps;
            }
            group.Site(index).OpenChannel(Record(files[random() % kFiles]));
        }
        for (int op = 0; op < 6; ++op) {
            const int what = static_cast<int>(random() % 9);
            steps += std::to_string(what) + " ";
            {
                std::lock_guard lock(currentLock);
                current = steps;
            }
            switch (what) {
                case 0:
                    group.Play();
                    break;
                case 1:
                    group.PlayBackward();
                    break;
                case 2:
                    group.Pause();
                    break;
                case 3:
                    group.StepForward();
                    break;
                case 4:
                    group.StepBackward();
                    break;
                case 5:
                    group.SetSpeedPosition(static_cast<int>(random() % 7));
                    break;
                case 6:
                    group.SeekToTime(base + static_cast<int>(random() % 5));
                    break;
                case 7:
                    group.Site(static_cast<int>(random() % 16))
                        .PlayCommand(playback::kSeek, static_cast<std::uint32_t>(random() % 4000));
                    break;
                default:
                    group.Site(static_cast<int>(random() % 16)).CloseChannel();
                    break;
            }
            Spin(std::chrono::milliseconds(random() % 25));
        }
        {
            std::lock_guard lock(currentLock);
            current = steps + "close-all";
        }
        for (int i = 0; i < playback::ChannelGroup::kChannels; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            group.Site(i).CloseChannel();
            const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now() - t0)
                                .count();
            maxClose_us = std::max<std::int64_t>(maxClose_us, us);
            EXPECT_FALSE(group.Site(i).Alive());
            EXPECT_FALSE(displays[static_cast<std::size_t>(i)].IsDecoding());
        }
        ++progress;
    }
    done = true;
    watchdog.join();
    // A close waits for the decode and POS threads; the bound only catches a stuck wait (the
    // figure is printed; the speed goal lives in the benchmark).
    std::printf("longest close: %lld us\n", static_cast<long long>(maxClose_us));
    EXPECT_LT(maxClose_us, 5000000);
}

}  // namespace
}  // namespace tarnwell::test
