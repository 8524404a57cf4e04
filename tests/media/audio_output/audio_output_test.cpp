/*
 * Drives AudioOutput against a fake sound system whose play position the tests move by hand, so
 * each step has an exact expected result. Enqueue puts PCM chunks in a queue, and Pump copies them
 * into the ring at the write offset, no further than the play position. When a chunk ends, Pump
 * records its time stamp and, if the sync record allows, sets the shared clock. Create must
 * succeed before Start, and Pump moves nothing until Start has. The last tests check the ring and
 * the chunk queue on their own.
 */
#include "media/audio_output/audio_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "media/audio_output/fake_sound_device.h"
#include "media/audio_output/sound_ring.h"

namespace tarnwell::media {
namespace {

using test::FakeSoundSystem;

// Counts up from first and wraps after 255, so long patterns repeat every 256 bytes.
std::vector<std::uint8_t> Pattern(std::size_t n, std::uint8_t first) {
    std::vector<std::uint8_t> v(n);
    std::iota(v.begin(), v.end(), first);
    // Never 0 or 0x5A, so written bytes stand out from silence and from the fake's filler.
    for (auto& b : v) {
        if (b == 0 || b == 0x5A) b = 1;
    }
    return v;
}

// Copies the bytes out of the ring and does not wrap, so offset + length must stay within the
// buffer.
std::vector<std::uint8_t> RingSlice(const FakeSoundSystem& sound, std::uint32_t offset,
                                    std::uint32_t length) {
    const auto& bytes = sound.state.ring->Bytes();
    return {bytes.begin() + offset, bytes.begin() + offset + length};
}

// 8000 Hz mono 16-bit over 2 s: 32000 bytes, 16000 bytes a second, pre-fill 1600 (100 ms),
// low-water mark 2400 (150 ms), largest believable advance 4800 (300 ms).
class AudioOutputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Together with enable this is the state in which the clock is written: the third flag
        // set, the first two clear and hold left alone.
        flags[2] = 1;
        sync.enable = 1;
        sync.clock_ms = &clock;
        for (int i = 0; i < 3; ++i) sync.flags[i] = &flags[i];
        ASSERT_EQ(output.Create(8000, 1, 16, 2000, true), AudioOutput::CreateResult::kOk);
    }
    void MovePlay(std::uint32_t play) { sound.state.ring->SetPlayPosition(play); }
    void Enqueue(const std::vector<std::uint8_t>& pcm, std::uint32_t time_ms) {
        output.Enqueue(pcm.data(), static_cast<std::uint32_t>(pcm.size()), time_ms);
    }

    // output is given the addresses of sound and sync, so it is declared last and destroyed first.
    // The odd clock value shows whether anything has written to it.
    FakeSoundSystem sound;
    std::atomic<std::uint32_t> clock{0xDEAD};
    std::atomic<std::int32_t> flags[3] = {0, 0, 0};
    ClockSyncRecord sync;
    AudioOutput output{&sync, &sound};
};

// The marks are fixed shares of the buffer: 1/20 for the pre-fill, 3/40 for low water and 3/20 for
// the largest advance. At 44100 Hz stereo, 2 s are 352800 bytes, which gives 17640, 26460 and
// 52920. The 400 ms request becomes 500 ms, or 8000 bytes, and its marks shrink with it to 400,
// 600 and 1200. The background argument only adds 0x8000 to the flags.
TEST(AudioOutputCreate, SizesTheBufferAndItsMarksFromTheFormat) {
    const struct {
        std::uint32_t rate;
        std::uint16_t channels;
        std::uint32_t buffer_ms;
        bool background;
        std::uint32_t size, prefill, lowWater, largestAdvance, flags;
    } cases[] = {
        {8000, 1, 2000, true, 32000, 1600, 2400, 4800, 0x00018080},
        {44100, 2, 2000, false, 352800, 17640, 26460, 52920, 0x00010080},
        {8000, 1, 400, true, 8000, 400, 600, 1200, 0x00018080},  // 500 ms and less: half a second
    };
    for (const auto& c : cases) {
        FakeSoundSystem sound;
        // Create works without a sync record.
        AudioOutput output(nullptr, &sound);
        ASSERT_EQ(output.Create(c.rate, c.channels, 16, c.buffer_ms, c.background),
                  AudioOutput::CreateResult::kOk)
            << c.rate;
        EXPECT_EQ(output.State(), AudioOutput::PlayState::kCreated);
        EXPECT_EQ(output.BufferSize(), c.size);
        EXPECT_EQ(sound.state.desc.bufferBytes, c.size);
        EXPECT_EQ(sound.state.desc.flags, c.flags);
        EXPECT_EQ(sound.state.desc.format->bytesPerSecond, c.rate * c.channels * 2u);
        EXPECT_EQ(sound.state.desc.format->blockAlign, c.channels * 2u);
        EXPECT_EQ(output.LowWaterMark(), c.lowWater);
        EXPECT_EQ(output.LargestAdvance(), c.largestAdvance);
        EXPECT_EQ(output.WriteOffset(), c.prefill);
        const auto& ring = sound.state.ring->Bytes();
        EXPECT_TRUE(
            std::all_of(ring.begin(), ring.begin() + c.prefill, [](auto b) { return b == 0; }));
        EXPECT_EQ(ring[c.prefill], 0x5A);  // only the pre-fill is written
        EXPECT_EQ(sound.state.volume, 0);
        EXPECT_FALSE(sound.state.playing);
    }
}

// The same out-of-memory result gives 5 from the device but 3 from the buffer, so the code also
// depends on which step failed.
TEST(AudioOutputCreate, DeviceFailuresMapToCodesAndLeaveNoDevice) {
    const struct {
        SoundResult device, buffer;
        int code;
    } cases[] = {
        {SoundResult::kInvalidParam, SoundResult::kOk, 1},
        {SoundResult::kNoDriver, SoundResult::kOk, 1},
        {SoundResult::kAllocated, SoundResult::kOk, 2},
        {SoundResult::kOutOfMemory, SoundResult::kOk, 5},
        {SoundResult::kFailed, SoundResult::kOk, 3},
        {SoundResult::kOk, SoundResult::kOutOfMemory, 3},  // the buffer's own failure
    };
    for (const auto& c : cases) {
        FakeSoundSystem sound;
        sound.state.deviceResult = c.device;
        sound.state.bufferResult = c.buffer;
        AudioOutput output(nullptr, &sound);
        EXPECT_EQ(static_cast<int>(output.Create(8000, 1, 16, 2000, true)), c.code);
        EXPECT_EQ(output.State(), AudioOutput::PlayState::kNoDevice);
        const std::uint8_t pcm[4] = {1, 2, 3, 4};
        output.Enqueue(pcm, 4, 0);  // nothing would drain it
        EXPECT_EQ(output.Queue().Count(), 0);
        EXPECT_EQ(output.Start(), 0);
    }
}

TEST_F(AudioOutputTest, PumpMovesOneChunkPerCallAndSetsTheClockAsEachEnds) {
    const auto a = Pattern(800, 1);
    const auto b = Pattern(400, 101);
    Enqueue(a, 1000);
    Enqueue(b, 1100);
    output.Pump();  // not playing yet: nothing moves
    EXPECT_EQ(output.Queue().Count(), 2);

    ASSERT_EQ(output.Start(), 1);
    EXPECT_EQ(output.State(), AudioOutput::PlayState::kPlaying);
    EXPECT_TRUE(sound.state.playing);
    output.Pump();
    // The first chunk lands right behind the 1600 bytes of pre-filled silence.
    EXPECT_EQ(RingSlice(sound, 1600, 800), a);
    EXPECT_EQ(output.WriteOffset(), 2400u);
    // 2400 bytes ahead of the play position are 150 ms still to be heard.
    EXPECT_EQ(clock.load(), 1000u - 150u);
    EXPECT_EQ(output.LastTimeStamp(), 1000u);
    EXPECT_EQ(output.Queue().Count(), 1);

    output.Pump();
    EXPECT_EQ(RingSlice(sound, 2400, 400), b);
    // The write offset is now 2800 and the play position still 0: 2800 * 1000 / 16000 = 175 ms.
    EXPECT_EQ(clock.load(), 1100u - 175u);
    EXPECT_EQ(output.Queue().Count(), 0);
    EXPECT_EQ(output.Underrun(), 0);

    // 2800 bytes queued is above the low-water mark: no silence yet.
    output.Pump();
    EXPECT_EQ(output.WriteOffset(), 2800u);
    EXPECT_EQ(output.Underrun(), 0);

    // 1800 bytes left is below it: 2400 bytes of silence follow.
    MovePlay(1000);
    // The queue is empty and 2800 - 1000 = 1800 bytes are left, so the silence runs from 2800 to
    // 2800 + 2400 = 5200.
    output.Pump();
    EXPECT_EQ(output.LastPlayPosition(), 1000u);
    EXPECT_EQ(output.WriteOffset(), 5200u);
    EXPECT_EQ(RingSlice(sound, 2800, 2400), std::vector<std::uint8_t>(2400, 0));
    EXPECT_EQ(sound.state.ring->Bytes()[5200], 0x5A);
    EXPECT_EQ(output.Underrun(), 1);

    Enqueue(a, 1200);
    output.Pump();
    // One chunk of real sound is enough to reset the underrun count.
    EXPECT_EQ(output.Underrun(), 0);
}

// Covers a chunk that does not fit in one go. The free space is 32000 - 1600 = 30400 bytes, so the
// first pump leaves 100 bytes of the big chunk in the queue.
TEST_F(AudioOutputTest, PumpFillsOnlyUpToThePlayPositionAndNeverAcrossTwoChunks) {
    const auto big = Pattern(30500, 7);  // more than the 30400 bytes free after the pre-fill
    const auto small = Pattern(500, 9);
    Enqueue(big, 1000);
    Enqueue(small, 2000);
    ASSERT_EQ(output.Start(), 1);

    output.Pump();
    EXPECT_EQ(output.WriteOffset(), 0u);  // wrote up to the end, i.e. up to the play position
    EXPECT_EQ(output.Queue().UnreadInHead(), 100u);
    EXPECT_EQ(clock.load(), 0xDEADu);  // the chunk has not ended
    // The write offset has caught up with the play position at 0. Equal offsets here mean a full
    // ring, not an empty one, so nothing may be written.
    output.Pump();                     // the buffer is full
    EXPECT_EQ(output.Queue().UnreadInHead(), 100u);

    // An advance of 1000 bytes is below the 4800 limit, so it is accepted and frees that much
    // space.
    MovePlay(1000);
    output.Pump();  // the rest of the big chunk only, though 1000 bytes are free
    EXPECT_EQ(output.WriteOffset(), 100u);
    EXPECT_EQ(RingSlice(sound, 0, 100), std::vector<std::uint8_t>(big.end() - 100, big.end()));
    EXPECT_EQ(output.Queue().Count(), 1);
    output.Pump();
    EXPECT_EQ(RingSlice(sound, 100, 500), small);
    EXPECT_EQ(output.Queue().Count(), 0);
}

// A rejected position is not stored, so each later one is still measured from the last accepted
// position, here 0. That is why 20000 is refused as well and 4800 is accepted.
TEST_F(AudioOutputTest, APlayPositionJumpBeyond300msIsIgnoredUntilItMovesNormally) {
    ASSERT_EQ(output.Start(), 1);
    Enqueue(Pattern(100, 3), 500);

    MovePlay(4801);  // one byte more than 300 ms since the last pump
    output.Pump();
    EXPECT_EQ(output.LastPlayPosition(), 0u);
    EXPECT_EQ(output.WriteOffset(), 1600u);
    EXPECT_EQ(output.Queue().Count(), 1);

    MovePlay(20000);
    output.Pump();
    EXPECT_EQ(output.LastPlayPosition(), 0u);
    EXPECT_EQ(output.Queue().Count(), 1);

    MovePlay(4800);  // exactly 300 ms: believable
    output.Pump();
    EXPECT_EQ(output.LastPlayPosition(), 4800u);
    EXPECT_EQ(output.Queue().Count(), 0);

    // When the position cannot be read, the pump leaves the queue as it is.
    sound.state.positionFails = true;
    Enqueue(Pattern(100, 3), 600);
    output.Pump();
    EXPECT_EQ(output.Queue().Count(), 1);
}

// Each row breaks one condition of the first row, and that alone must keep the clock untouched.
// The chunk is still played and its time stamp recorded in every row.
TEST_F(AudioOutputTest, TheClockIsWrittenOnlyWhenTheSyncRecordAllowsIt) {
    ASSERT_EQ(output.Start(), 1);
    const struct {
        const char* name;
        int enable, hold, f0, f1, f2;
        bool missingFlag;
        bool written;
    } cases[] = {
        {"all conditions hold", 1, 0, 0, 0, 1, false, true},
        {"disabled", 0, 0, 0, 0, 1, false, false},
        {"held", 1, 1, 0, 0, 1, false, false},
        {"first flag set", 1, 0, 1, 0, 1, false, false},
        {"second flag set", 1, 0, 0, 1, 1, false, false},
        {"third flag clear", 1, 0, 0, 0, 0, false, false},
        {"a flag address missing", 1, 0, 0, 0, 1, true, false},
    };
    std::uint32_t time = 1000;
    for (const auto& c : cases) {
        sync.enable = c.enable;
        sync.hold = c.hold;
        flags[0] = c.f0;
        flags[1] = c.f1;
        flags[2] = c.f2;
        // Set again in each row, so a missing address does not carry over into the next one.
        sync.flags[1] = c.missingFlag ? nullptr : &flags[1];
        clock = 0xDEAD;
        const std::uint32_t writeBefore = output.WriteOffset();
        Enqueue(Pattern(160, 1), time);
        output.Pump();
        // The play position stays at 0, so the write offset itself is the number of bytes still to
        // be heard. In the first row that is 1600 + 160 = 1760 bytes or 110 ms, and the clock
        // becomes 1000 - 110 = 890.
        const std::uint32_t pending_ms = (writeBefore + 160) * 1000 / 16000;
        if (c.written) {
            EXPECT_EQ(clock.load(), time - pending_ms) << c.name;
        } else {
            EXPECT_EQ(clock.load(), 0xDEADu) << c.name;
        }
        EXPECT_EQ(output.LastTimeStamp(), time) << c.name;
        time += 10;
    }
}

// Stop gives up the rest of a half-read chunk, because the part already copied is wiped from the
// ring with everything else. Chunks not yet started stay queued for Restart.
TEST_F(AudioOutputTest, StopKeepsQueuedChunksButTheOneBeingReadAndCloseDropsAll) {
    const auto first = Pattern(30500, 7);
    const auto second = Pattern(300, 11);
    Enqueue(first, 1000);
    Enqueue(second, 2000);
    Enqueue(Pattern(300, 13), 3000);
    ASSERT_EQ(output.Start(), 1);
    output.Pump();
    ASSERT_EQ(output.Queue().UnreadInHead(), 100u);

    output.Stop();
    EXPECT_EQ(output.State(), AudioOutput::PlayState::kStopped);
    EXPECT_FALSE(sound.state.playing);
    // Of three chunks only the first, with 100 bytes unread, is gone.
    EXPECT_EQ(output.Queue().Count(), 2);
    EXPECT_EQ(output.Queue().UnreadInHead(), 0u);
    EXPECT_EQ(output.WriteOffset(), 0u);
    const auto& ring = sound.state.ring->Bytes();
    // The whole ring is cleared, including the filler that had not been overwritten before.
    EXPECT_TRUE(std::all_of(ring.begin(), ring.end(), [](auto b) { return b == 0; }));

    // Restarting pre-fills again and goes on with the next whole chunk.
    ASSERT_EQ(output.Restart(), 1);
    EXPECT_EQ(output.State(), AudioOutput::PlayState::kPlaying);
    output.Pump();
    // The chunk starts at 1600 again because Restart has put the pre-fill in front of it.
    EXPECT_EQ(RingSlice(sound, 1600, 300), second);
    EXPECT_EQ(output.Queue().Count(), 1);

    output.Close();
    EXPECT_EQ(output.State(), AudioOutput::PlayState::kNoDevice);
    EXPECT_EQ(output.Queue().Count(), 0);
    EXPECT_TRUE(sound.state.released);
    // After Close there is no buffer to play, so both calls report 0 instead of creating one.
    EXPECT_EQ(output.Start(), 0);
    EXPECT_EQ(output.Restart(), 0);
}

TEST_F(AudioOutputTest, StartRestoresALostBufferOnce) {
    // The scripted result applies to the first play call. Start answers the loss with one restore
    // and a second play, which succeeds.
    sound.state.playResults = {SoundResult::kBufferLost};
    EXPECT_EQ(output.Start(), 1);
    EXPECT_EQ(sound.state.restores, 1);
    EXPECT_EQ(sound.state.plays, 2);
    // Leaves the playing state, as the later checks that the state is not kPlaying would otherwise
    // see the one from this first start.
    output.Stop();

    sound.state.playResults = {SoundResult::kBufferLost};
    sound.state.restoreResult = SoundResult::kFailed;
    EXPECT_EQ(output.Start(), 0);
    EXPECT_NE(output.State(), AudioOutput::PlayState::kPlaying);

    // A failure other than a lost buffer makes Start fail too.
    sound.state.playResults = {SoundResult::kFailed};
    EXPECT_EQ(output.Start(), 0);
    EXPECT_NE(output.State(), AudioOutput::PlayState::kPlaying);
}

TEST_F(AudioOutputTest, MuteAndUnmuteUseTheStoredVolumeOnlyWhileABufferExists) {
    output.Mute();
    EXPECT_EQ(sound.state.volume, -10000);
    output.Unmute();
    EXPECT_EQ(sound.state.volume, 0);
    // Changes the device volume only. The stored volume, which Unmute goes back to, remains 0.
    output.SetVolumeNow(-600);
    EXPECT_EQ(sound.state.volume, -600);
    EXPECT_EQ(output.StoredVolume(), 0);

    output.Close();
    // A marker value: if Mute or Unmute still reached the buffer after Close, it would be
    // overwritten.
    sound.state.volume = 7;
    output.Mute();
    output.Unmute();
    EXPECT_EQ(sound.state.volume, 7);
}

TEST(SoundRing, WritesWrapAndRenderingAppliesTheVolumeGain) {
    SoundRing ring(8, 16);
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    // Two bytes fit at offsets 6 and 7, and the other two go on at 0 and 1.
    ring.Write(6, bytes, 4);
    EXPECT_EQ(ring.Bytes(), (std::vector<std::uint8_t>{3, 4, 0, 0, 0, 0, 1, 2}));

    const std::int16_t samples[4] = {1000, -1000, 32767, -32768};
    ring.Write(0, reinterpret_cast<const std::uint8_t*>(samples), 8);
    const struct {
        std::int32_t volume;
        // A volume of -2000 is 20 dB down, a tenth of the amplitude, and the lowest volume,
        // -10000, is expected as silence.
        double gain;
    } cases[] = {{0, 1.0}, {-600, std::pow(10.0, -0.3)}, {-2000, 0.1}, {-10000, 0.0}};
    for (const auto& c : cases) {
        ring.SetVolume(c.volume);
        // Byte 4 is the third sample. Rendering all 8 bytes is one full lap, so the play position
        // ends where it began and the samples come out in the order 2, 3, 0, 1.
        ring.SetPlayPosition(4);
        std::int16_t out[4];
        ring.Render(reinterpret_cast<std::uint8_t*>(out), 8);  // wraps after two samples
        EXPECT_EQ(ring.PlayPosition(), 4u);
        const std::int16_t order[4] = {samples[2], samples[3], samples[0], samples[1]};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(out[i], order[i] * c.gain, 0.5) << c.volume << " " << i;
        }
    }
}

// Unsigned 8-bit sound is silent at 128, so the gain applies to the distance from 128. At a tenth,
// 228 becomes 128 + 10 = 138, 28 becomes 118, and 255 becomes 128 + 12.7, rounded to 141.
TEST(SoundRing, EightBitSoundScalesAroundItsMidpoint) {
    SoundRing ring(4, 8);
    EXPECT_EQ(ring.Bytes(), (std::vector<std::uint8_t>{128, 128, 128, 128}));
    const std::uint8_t bytes[4] = {228, 28, 128, 255};
    ring.Write(0, bytes, 4);
    ring.SetVolume(-10000);
    std::uint8_t out[4];
    // Four bytes are one full lap of this ring, so the second rendering starts at the same byte.
    ring.Render(out, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), (std::vector<std::uint8_t>(4, 128)));
    ring.SetVolume(-2000);
    ring.Render(out, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4),
              (std::vector<std::uint8_t>{138, 118, 128, 141}));
}

// A chunk counts as being read once some of its bytes have been taken. Until then
// DropChunkBeingRead does nothing, which lets a stop before the first pump keep the whole queue.
TEST(AudioOutputQueue, DroppingWithoutAChunkBeingReadKeepsTheQueue) {
    PcmChunkQueue queue;
    const std::uint8_t pcm[6] = {1, 2, 3, 4, 5, 6};
    queue.Push(std::make_unique<PcmChunk>(pcm, 6, 10));
    queue.Push(std::make_unique<PcmChunk>(pcm + 2, 2, 20));
    queue.DropChunkBeingRead();
    EXPECT_EQ(queue.Count(), 2);

    const std::uint8_t* bytes = nullptr;
    bool finished = true;
    std::uint32_t time = 0;
    // The time stamp comes back even though two bytes of the chunk are still unread.
    ASSERT_EQ(queue.TakeFromHead(4, bytes, finished, time), 4u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_FALSE(finished);
    EXPECT_EQ(time, 10u);
    ASSERT_EQ(queue.TakeFromHead(4, bytes, finished, time), 2u);  // the rest of this chunk only
    EXPECT_EQ(bytes[0], 5);
    EXPECT_TRUE(finished);
    // Taking the last byte only reports the chunk as finished, and the caller removes it.
    queue.PopHead();
    ASSERT_EQ(queue.TakeFromHead(1, bytes, finished, time), 1u);
    EXPECT_EQ(time, 20u);
    // One of the two bytes was taken, so this chunk is now dropped together with its unread byte.
    queue.DropChunkBeingRead();
    EXPECT_EQ(queue.Count(), 0);
    // An empty queue yields 0 bytes and does not report a finished chunk.
    EXPECT_EQ(queue.TakeFromHead(4, bytes, finished, time), 0u);
    EXPECT_FALSE(finished);
}

}  // namespace
}  // namespace tarnwell::media
