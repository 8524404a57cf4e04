/*
 * Drives ChannelAudioPlayer against a fake sound system and checks what reaches the device. Coded
 * frames enter through Feed, their decoded 16-bit samples wait in the output's queue, and after
 * Start a Pump moves them into the fake's ring, where the tests compare bytes just behind the
 * pre-fill. Open has to succeed first: without it a fed frame is not queued and Start returns 0.
 * The remaining tests follow the volume, stop and close rules through the state that the fake
 * shares with the test.
 */
#include "media/audio_output/channel_audio_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "media/audio/audio_decoder.h"
#include "media/audio/g711.h"
#include "media/audio_output/fake_sound_device.h"
#include "ssf/format/stream_types.h"

namespace tarnwell::media {
namespace {

using test::FakeSoundSystem;

const ssf::Guid kUlaw = ssf::GuidLiteral("{D1A5B23D-1779-4EF2-A2FC-5261CEBA8F69}");
const ssf::Guid kAlaw = ssf::GuidLiteral("{FA483C1C-E3E3-4292-9176-3611652B1F25}");
const ssf::Guid kUnknown = ssf::GuidLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}");

// 8000 Hz mono: the output's pre-fill ends at byte 1600 of its ring.
constexpr std::uint32_t kPrefillBytes = 1600;

// Steps by 3 and wraps at 256; 3 is odd, so up to 256 bytes in a row are all different. From 0x11
// the frame runs 0x11, 0x14, 0x17 and so on.
std::vector<std::uint8_t> CodedFrame(std::size_t n, std::uint8_t first) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(first + 3 * i);
    return v;
}

// Hands the player a heap block holding `frame`, as the demultiplexer does.
void Feed(ChannelAudioPlayer& player, const std::vector<std::uint8_t>& frame,
          std::uint32_t time_ms) {
    // Ownership goes to the player with the call, so nothing here deletes the block, even when the
    // player is closed or knows no decoder. The extra byte stays unwritten and is not counted in
    // the length.
    auto* block = new std::uint8_t[frame.size() + 1];
    std::memcpy(block, frame.data(), frame.size());
    player.Feed(block, block, static_cast<std::int32_t>(frame.size()), time_ms);
}

// Lays the samples out in the host's byte order, two bytes each, so 160 samples become 320 bytes.
std::vector<std::uint8_t> Pcm(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

std::vector<std::uint8_t> RingBytes(const FakeSoundSystem& sound, std::uint32_t offset,
                                    std::size_t length) {
    // Needs a ring, which exists only once a buffer was created, and a window that ends inside it:
    // the copy does not wrap round to the start.
    const auto& ring = sound.state.ring->Bytes();
    return {ring.begin() + offset, ring.begin() + offset + static_cast<std::ptrdiff_t>(length)};
}

class AudioPlayerTest : public ::testing::Test {
  protected:
    // Declared before the player so that it is destroyed after it; the fake buffer's destructor
    // still writes into this object's state.
    FakeSoundSystem sound;
    ChannelAudioPlayer player{nullptr, &sound};
};

TEST_F(AudioPlayerTest, ASampleRateWithoutLow16BitsDoesNotOpen) {
    // 0x10000 is 65536 and 0x30000 is 196608: neither is zero, but their low 16 bits are, and that
    // is enough for Open to refuse them.
    for (std::uint32_t rate : {0u, 0x10000u, 0x30000u}) {
        EXPECT_EQ(player.Open(kUlaw, rate, 1), 0) << rate;
        EXPECT_FALSE(player.IsOpen());
        EXPECT_EQ(sound.state.ring, nullptr);  // no device was made
    }
    EXPECT_EQ(player.Open(kUlaw, 8000, 1), 1);
    EXPECT_TRUE(player.IsOpen());
}

TEST_F(AudioPlayerTest, G711StreamsQueueTheirDecodedSamplesWithTheFrameTime) {
    const struct {
        const ssf::Guid* guid;
        std::int16_t (*expand)(std::uint8_t);
    } cases[] = {{&kUlaw, &g711::UlawToLinear}, {&kAlaw, &g711::AlawToLinear}};
    for (const auto& c : cases) {
        // A new pair for each law, hiding the fixture's: a player that is already open would keep
        // its first format.
        FakeSoundSystem sound;
        ChannelAudioPlayer player(nullptr, &sound);
        ASSERT_EQ(player.Open(*c.guid, 8000, 1), 1);
        const auto frame = CodedFrame(160, 0x11);
        Feed(player, frame, 4000);
        std::vector<std::int16_t> expected;
        for (auto b : frame) expected.push_back(c.expand(b));

        ASSERT_EQ(player.Output().Queue().Count(), 1);
        ASSERT_EQ(player.Start(), 1);
        player.Pump();
        // The 160 codes give 320 bytes, which land at ring bytes 1600 to 1919, directly after the
        // pre-fill.
        EXPECT_EQ(RingBytes(sound, kPrefillBytes, 320), Pcm(expected));
        EXPECT_EQ(player.Output().LastTimeStamp(), 4000u);
    }
}

TEST_F(AudioPlayerTest, AnUnknownFormatOpensAndStaysSilent) {
    ASSERT_EQ(player.Open(kUnknown, 8000, 1), 1);
    EXPECT_TRUE(player.IsOpenFor(kUnknown));
    // Open succeeds although no codec was found, so callers cannot take its result as proof that
    // frames will be heard.
    EXPECT_EQ(player.Codec(), 0u);
    Feed(player, CodedFrame(160, 1), 0);  // freed, not queued
    EXPECT_EQ(player.Output().Queue().Count(), 0);
}

TEST_F(AudioPlayerTest, ModeTwoStreamsDecodeFromTheFifthByte) {
    ASSERT_EQ(player.Open(ssf::kGuidG723WithHeader, 8000, 1), 1);
    EXPECT_EQ(player.StreamMode(), ChannelAudioPlayer::kModeFrameHeader);
    EXPECT_EQ(player.Codec(), ssf::kCodecG723);

    const std::vector<std::uint8_t> codes = {0x5B, 0xC3, 0x9E, 0x21, 0x7D, 0x44};
    // Four header bytes that must not reach the decoder; only the six code bytes behind them may
    // add to the output.
    std::vector<std::uint8_t> frame = {0xFF, 0xEE, 0xDD, 0xCC};
    frame.insert(frame.end(), codes.begin(), codes.end());
    Feed(player, frame, 100);
    Feed(player, {1, 2, 3, 4}, 120);  // a header and nothing else decodes to nothing

    // The same codes through a fresh decoder of our own.
    AudioDecoderPtr reference(CreateAudioDecoder(ssf::kCodecG723));
    ASSERT_EQ(reference->Open(ssf::kCodecG723, {ssf::kCodecG723, kAudioDecode}), 1);
    std::vector<std::uint8_t> pcm(64);
    AudioDecodeCall decode;
    decode.input = codes.data();
    decode.inputLength = static_cast<std::uint32_t>(codes.size());
    decode.output = pcm.data();
    // Carries the buffer's capacity, 64, into the call and the bytes written, 32, out of it.
    decode.outputLength = static_cast<std::uint32_t>(pcm.size());
    ASSERT_EQ(reference->Decode(decode), 1);
    ASSERT_EQ(decode.outputLength, 32u);  // 16 codes in 6 bytes
    pcm.resize(decode.outputLength);

    ASSERT_EQ(player.Output().Queue().Count(), 1);
    ASSERT_EQ(player.Start(), 1);
    player.Pump();
    EXPECT_EQ(RingBytes(sound, kPrefillBytes, pcm.size()), pcm);
}

TEST_F(AudioPlayerTest, PlainG723StreamsDecodeTheWholeFrame) {
    ASSERT_EQ(player.Open(ssf::kGuidG723, 8000, 1), 1);
    EXPECT_EQ(player.StreamMode(), ChannelAudioPlayer::kModeNormal);
    Feed(player, CodedFrame(6, 9), 0);
    ASSERT_EQ(player.Start(), 1);
    player.Pump();
    // All six bytes are codes here, so 16 samples or 32 bytes follow the pre-fill and writing
    // stops at 1632. Skipping a header would leave fewer.
    EXPECT_EQ(player.Output().WriteOffset(), kPrefillBytes + 32);
}

TEST_F(AudioPlayerTest, OpeningAgainKeepsTheDeviceAndIsOpenForComparesTheGuid) {
    ASSERT_EQ(player.Open(kUlaw, 8000, 1), 1);
    const SoundRing* ring = sound.state.ring.get();
    EXPECT_EQ(player.Open(kAlaw, 16000, 2), 1);
    // CreateBuffer allocates a new ring before it drops the old one, so an equal pointer shows
    // that no second buffer was made. The second Open returns 1 but changes neither device nor
    // format.
    EXPECT_EQ(sound.state.ring.get(), ring);
    EXPECT_TRUE(player.IsOpenFor(kUlaw));
    EXPECT_FALSE(player.IsOpenFor(kAlaw));
}

TEST_F(AudioPlayerTest, ADeviceThatCannotBeSetUpLeavesThePlayerSilent) {
    sound.state.deviceResult = SoundResult::kNoDriver;
    EXPECT_EQ(player.Open(kUlaw, 8000, 1), 0);
    EXPECT_FALSE(player.IsOpen());
    EXPECT_FALSE(player.IsOpenFor(kUlaw));
    Feed(player, CodedFrame(160, 1), 0);
    EXPECT_EQ(player.Output().Queue().Count(), 0);
    EXPECT_EQ(player.Start(), 0);
}

TEST_F(AudioPlayerTest, VolumeMuteAndUnmute) {
    ASSERT_EQ(player.Open(kUlaw, 8000, 1), 1);
    player.SetVolume(-1);  // silent now, nothing remembered
    EXPECT_EQ(sound.state.volume, -10000);
    EXPECT_EQ(player.Volume(), 0);

    player.SetVolume(-600);
    EXPECT_EQ(sound.state.volume, -600);
    EXPECT_EQ(player.Volume(), -600);
    player.Unmute();  // the owner's volume stays
    EXPECT_EQ(sound.state.volume, -600);

    player.Mute();
    EXPECT_EQ(sound.state.volume, -10000);
    EXPECT_EQ(player.IsAudible(), 0);
    player.Unmute();  // still a non-zero remembered volume: nothing happens
    EXPECT_EQ(sound.state.volume, -10000);
    EXPECT_EQ(player.IsAudible(), 0);

    // Unmute acts only while the remembered volume is 0. After Mute at -600 it did nothing,
    // whereas here it brings the device back from -10000 to 0.
    player.SetVolume(0);
    player.Mute();
    player.Unmute();
    EXPECT_EQ(sound.state.volume, 0);
    EXPECT_EQ(player.IsAudible(), 1);
}

TEST_F(AudioPlayerTest, StopResumeAndStopAndClear) {
    ASSERT_EQ(player.Open(kUlaw, 8000, 1), 1);
    player.Stop();  // not started: the stopped flag is still set once a device exists
    EXPECT_EQ(player.IsStopped(), 1);
    ASSERT_EQ(player.Start(), 1);
    EXPECT_EQ(player.IsStopped(), 0);
    for (std::uint32_t t = 0; t < 3; ++t) Feed(player, CodedFrame(160, 1), t * 20);

    player.Stop();
    EXPECT_EQ(player.IsStopped(), 1);
    EXPECT_EQ(player.Output().State(), AudioOutput::PlayState::kStopped);
    // Stop keeps the queued frames for Resume, while StopAndClear below empties the queue; both
    // leave the device open.
    EXPECT_EQ(player.Output().Queue().Count(), 3);
    EXPECT_EQ(player.Resume(), 1);
    EXPECT_EQ(player.IsStopped(), 0);
    EXPECT_EQ(player.Output().State(), AudioOutput::PlayState::kPlaying);
    EXPECT_EQ(player.Resume(), 0);  // not stopped

    player.Pump();
    player.StopAndClear();
    EXPECT_EQ(player.Output().Queue().Count(), 0);
    EXPECT_EQ(player.Output().State(), AudioOutput::PlayState::kStopped);
    EXPECT_EQ(player.IsStopped(), 1);
    EXPECT_TRUE(player.IsOpen());
}

TEST_F(AudioPlayerTest, CloseDropsEverythingAndFramesAfterItAreOnlyFreed) {
    ASSERT_EQ(player.Open(kUlaw, 8000, 1), 1);
    Feed(player, CodedFrame(160, 1), 0);
    Feed(player, CodedFrame(160, 2), 20);
    player.Close();
    EXPECT_FALSE(player.IsOpen());
    EXPECT_EQ(player.Output().Queue().Count(), 0);
    // Set by the buffer's destructor, so Close really gave the buffer up and did not just stop it.
    EXPECT_TRUE(sound.state.released);
    Feed(player, CodedFrame(160, 3), 40);
    EXPECT_EQ(player.Output().Queue().Count(), 0);

    ASSERT_EQ(player.Open(kUlaw, 8000, 1), 1);
    Feed(player, CodedFrame(160, 4), 60);
    EXPECT_EQ(player.Output().Queue().Count(), 1);
}

TEST_F(AudioPlayerTest, AFastStreamNeverOverrunsTheWorkBuffer) {
    // 48 kHz stereo asks for up to 192000 bytes a second; one big G.711 frame fills that.
    ASSERT_EQ(player.Open(kUlaw, 48000, 2), 1);
    Feed(player, CodedFrame(100000, 5), 0);
    // 100000 codes would expand to 200000 bytes, 8000 more than the rate's 192000, and the frame
    // must still arrive as one queue entry.
    ASSERT_EQ(player.Output().Queue().Count(), 1);
}

}  // namespace
}  // namespace tarnwell::media
