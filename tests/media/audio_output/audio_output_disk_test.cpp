// The audio player heard through SDL's disk driver, which writes what the device plays to a file
// in real time.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "media/audio/g711.h"
#include "media/audio_output/channel_audio_player.h"
#include "support/temp_dir.h"

namespace tarnwell::media {
namespace {

const ssf::Guid kUlaw = ssf::GuidLiteral("{D1A5B23D-1779-4EF2-A2FC-5261CEBA8F69}");

// Sends the player's sound into a file in a temporary directory and reads it back as 16-bit
// samples. SDL takes the driver and the file name from the environment when audio starts, so both
// must be set before a player opens.
class SdlDiskAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_file = (m_dir / "heard.raw").string();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", m_file.c_str(), 1);
    }
    // Puts the dummy driver back, so that later tests in this process do not write to the file.
    void TearDown() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }

    // u-law codes that never expand to 0, so silence and sound can be told apart.
    static std::vector<std::uint8_t> Frame(int index) {
        // 160 one-byte codes are 20 ms at 8000 Hz, which matches the time step in Play.
        std::vector<std::uint8_t> v(160);
        for (std::size_t i = 0; i < v.size(); ++i) {
            // The cast wraps modulo 256: index 0 and i = 51 give 255. 0xFF and 0x7F are the two
            // u-law zeros, so they become 0x80, the loudest positive code.
            auto b = static_cast<std::uint8_t>(index * 37 + i * 5);
            if (b == 0xFF || b == 0x7F) b = 0x80;
            v[i] = b;
        }
        return v;
    }

    // Feeds the frames, starts, pumps as the heartbeat would until everything queued has been
    // played by the device, closes, and returns every sample the device played.
    std::vector<std::int16_t> Play(const std::vector<std::vector<std::uint8_t>>& frames,
                                   const std::function<void(ChannelAudioPlayer&)>& before) {
        {
            // The inner scope closes and destroys the player before the file is read, so the
            // device is no longer writing to it.
            ChannelAudioPlayer player;
            EXPECT_EQ(player.Open(kUlaw, 8000, 1), 1);
            std::uint32_t time = 0;
            for (const auto& f : frames) {
                auto* block = new std::uint8_t[f.size()];
                std::memcpy(block, f.data(), f.size());
                // The time is advanced before the call, so the first frame is stamped 20 and the
                // eighth 160.
                player.Feed(block, block, static_cast<std::int32_t>(f.size()), time += 20);
            }
            // Runs after feeding but before Start, so a volume or mute set here covers the very
            // first sample.
            before(player);
            EXPECT_EQ(player.Start(), 1);
            PumpUntilPlayed(player.Output());
            player.Close();
        }
        const auto bytes = test::ReadAll(m_file);
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    // Works in two phases: pump until the queue is empty, then wait for the play position to cover
    // the bytes that were still ahead of it.
    static void PumpUntilPlayed(AudioOutput& output) {
        const std::uint32_t size = output.BufferSize();
        std::uint32_t pending = 0;  // bytes between the play position and the end of the sound
        std::uint32_t last = 0;
        bool drained = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            output.Pump();
            const std::uint32_t play = output.LastPlayPosition();
            // Adding size first keeps the unsigned difference from going below zero: from 31900 to
            // 100 in a 32000-byte ring is 200 bytes. A full lap between two polls would go
            // unnoticed.
            const std::uint32_t moved = (play + size - last) % size;
            last = play;
            if (!drained && output.Queue().Count() == 0) {
                drained = true;
                // Taken once, because later pumps may append silence and move the write offset
                // past the end of the sound.
                pending = (output.WriteOffset() + size - play) % size;
            } else if (drained) {
                // Checked before subtracting, as pending is unsigned and would wrap.
                if (moved >= pending) return;
                pending -= moved;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "the device did not play the queued sound";
    }

    // Drops the silence before, between and after the frames. This loses no sound only because
    // Frame avoids codes that decode to 0.
    static std::vector<std::int16_t> Sound(const std::vector<std::int16_t>& samples) {
        std::vector<std::int16_t> nonSilent;
        for (auto s : samples) {
            if (s != 0) nonSilent.push_back(s);
        }
        return nonSilent;
    }

    test::TempDir m_dir;
    std::string m_file;
};

TEST_F(SdlDiskAudioTest, TheDeviceHearsTheDecodedSamplesInOrderAtTheSetVolume) {
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<std::int16_t> decoded;
    for (int i = 0; i < 8; ++i) {
        frames.push_back(Frame(i));
        for (auto b : frames.back()) decoded.push_back(g711::UlawToLinear(b));
    }

    const struct {
        const char* name;
        std::function<void(ChannelAudioPlayer&)> before;
        // Volumes are hundredths of a decibel, so the amplitude factor is 10^(volume / 2000): -600
        // gives about 0.501. Even the smallest non-zero u-law value, 8, stays non-zero at that
        // gain, so the sample counts still match.
        double gain;
    } cases[] = {
        {"full volume", [](ChannelAudioPlayer&) {}, 1.0},
        {"-600", [](ChannelAudioPlayer& p) { p.SetVolume(-600); }, std::pow(10.0, -600.0 / 2000.0)},
        {"muted", [](ChannelAudioPlayer& p) { p.Mute(); }, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto played = Play(frames, c.before);
        ASSERT_GE(played.size(), decoded.size());  // the device ran long enough
        const auto heard = Sound(played);
        if (c.gain == 0.0) {
            EXPECT_TRUE(heard.empty());
            continue;
        }
        ASSERT_EQ(heard.size(), decoded.size());
        for (std::size_t i = 0; i < decoded.size(); ++i) {
            // Half a unit leaves room for rounding to a whole sample and nothing more.
            ASSERT_NEAR(heard[i], decoded[i] * c.gain, 0.5) << i;
        }
    }
}

// SDL cannot start a driver of this name, yet Open and Start must still succeed.
TEST(SdlWithoutADevice, ThePlayerOpensSilentlyAndStillDrainsItsQueue) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        ChannelAudioPlayer player;
        ASSERT_EQ(player.Open(kUlaw, 8000, 1), 1);
        for (int i = 0; i < 5; ++i) {
            auto* block = new std::uint8_t[160]();
            player.Feed(block, block, 160, static_cast<std::uint32_t>(i * 20));
        }
        ASSERT_EQ(player.Output().Queue().Count(), 5);
        ASSERT_EQ(player.Start(), 1);
        // The play position moves with the clock, so the pump keeps going.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Both conditions are needed: the queue can empty before the play position has left 0.
        while ((player.Output().Queue().Count() > 0 || player.Output().LastPlayPosition() == 0) &&
               std::chrono::steady_clock::now() < deadline) {
            player.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(player.Output().Queue().Count(), 0);
        // The fifth chunk carries the time 4 * 20 = 80.
        EXPECT_EQ(player.Output().LastTimeStamp(), 80u);
        EXPECT_GT(player.Output().LastPlayPosition(), 0u);
    }
    // There is no fixture here to restore the driver, so it is done by hand once the player is
    // gone.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace tarnwell::media
