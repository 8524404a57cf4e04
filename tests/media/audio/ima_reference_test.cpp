// The IMA ADPCM members against FFmpeg's IMA decoders on the same bytes:
// - the 104-byte blocks against adpcm_ima_wav (the same Microsoft block layout);
// - plain nibble runs against adpcm_ima_ssi (high nibble first, state carried over, no header);
// - the 168-byte blocks and the 16-byte-header frames against adpcm_ima_qt, whose 34-byte block
//   starts from a 9-bit predictor and a step index and holds 64 codes low nibble first: the
//   first 64 codes of a block whose header predictor is a multiple of 128 are repacked for it.
#include <gtest/gtest.h>

#include <random>

#include "media/audio/audio_test_util.h"
#include "media/audio/ffmpeg_audio.h"
#include "media/audio/ima_adpcm_decoders.h"
#include "media/audio/sample_compare.h"
#include "media/audio/test_signals.h"

namespace tarnwell::test {
namespace {

const FfmpegCodec kImaWav{AV_CODEC_ID_ADPCM_IMA_WAV, 8000, 104, 4, 0};
const FfmpegCodec kImaSsi{AV_CODEC_ID_ADPCM_IMA_SSI, 8000, 0, 4, 0};
const FfmpegCodec kImaQt{AV_CODEC_ID_ADPCM_IMA_QT, 8000, 34, 4, 0};

std::vector<Bytes> EncodedFrames(ssf::CodecId codec, const std::vector<std::int16_t>& pcm,
                                 std::size_t frameSamples) {
    auto enc = OpenedDecoder(codec);
    std::vector<Bytes> frames;
    for (std::size_t first = 0; first + frameSamples <= pcm.size(); first += frameSamples) {
        frames.push_back(
            EncodeOnce(*enc, {pcm.begin() + first, pcm.begin() + first + frameSamples}));
    }
    return frames;
}

// Blocks of random codes with a valid header: every step size and both clamps get used.
std::vector<Bytes> RandomBlocks(std::size_t count, std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<Bytes> blocks(count, Bytes(size));
    for (Bytes& b : blocks) {
        for (auto& v : b) v = static_cast<std::uint8_t>(rng());
    }
    return blocks;
}

TEST(ImaReference, Blocks104EqualFfmpegImaWav) {
    auto blocks = EncodedFrames(ssf::kCodecAdpcm104, SpeechLikeSignal(5.0), 201);
    for (Bytes& b : RandomBlocks(300, 104, 9)) {
        b[2] = static_cast<std::uint8_t>(b[2] % 89);  // FFmpeg refuses indices beyond 88
        b[3] = 0;
        blocks.push_back(b);
    }
    media::ImaAdpcm104Decoder dec;
    const auto ours = DecodeAll(dec, blocks);
    ASSERT_EQ(ours.size(), blocks.size() * 201);
    EXPECT_TRUE(SameSamples(ours, FfmpegDecode(kImaWav, blocks)));
}

TEST(ImaReference, PlainNibblesEqualFfmpegImaSsi) {
    // Real sound never reaches the clamp, where the two differ (FFmpeg allows -32768).
    const auto frames = EncodedFrames(ssf::kCodecAdpcm, SpeechLikeSignal(5.0, 2), 320);
    auto dec = OpenedDecoder(ssf::kCodecAdpcm);
    const auto ours = DecodeAll(*dec, frames);
    ASSERT_EQ(ours.size(), frames.size() * 320);
    EXPECT_TRUE(SameSamples(ours, FfmpegDecode(kImaSsi, frames)));
}

// The QuickTime block for the first 64 codes of a run that starts from `predictor` (a multiple
// of 128) and `index`, its codes high nibble first.
Bytes QtBlock(int predictor, int index, const std::uint8_t* codes) {
    Bytes b(34);
    const int header = (predictor & 0xFF80) | index;
    b[0] = static_cast<std::uint8_t>(header >> 8);
    b[1] = static_cast<std::uint8_t>(header);
    for (int i = 0; i < 32; ++i)
        b[2 + i] = static_cast<std::uint8_t>(codes[i] << 4 | codes[i] >> 4);
    return b;
}

std::vector<std::int16_t> First64(const std::vector<std::int16_t>& s, std::size_t from) {
    return {s.begin() + from, s.begin() + from + 64};
}

TEST(ImaReference, Blocks168StartLikeFfmpegImaQt) {
    auto blocks = EncodedFrames(ssf::kCodecAdpcm168, SpeechLikeSignal(3.0, 4), 320);
    for (const Bytes& b : RandomBlocks(100, 168, 11)) blocks.push_back(b);
    std::mt19937 rng(5);
    for (Bytes& b : blocks) {
        const int predictor = static_cast<int>(rng() % 512) * 128 - 32768;
        b[4] = static_cast<std::uint8_t>(predictor);
        b[5] = static_cast<std::uint8_t>(predictor >> 8);
        b[6] = static_cast<std::uint8_t>(b[6] % 89);
    }
    media::ImaAdpcm168Decoder dec;
    dec.Open(ssf::kCodecAdpcm168, {ssf::kCodecAdpcm168, media::kAudioDecode});
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const Bytes& b = blocks[i];
        const auto ours = DecodeOnce(dec, b).samples;
        ASSERT_EQ(ours.size(), 320u);
        const int predictor = static_cast<std::int16_t>(b[4] | b[5] << 8);
        const auto reference = FfmpegDecode(kImaQt, {QtBlock(predictor, b[6], b.data() + 8)});
        EXPECT_TRUE(SameSamples(First64(ours, 0), reference)) << "block " << i;
    }
}

TEST(ImaReference, HeaderFramesStartLikeFfmpegImaQt) {
    std::mt19937 rng(8);
    media::ImaAdpcmHeaderDecoder dec;
    dec.Open(ssf::kCodecAdpcm16Header, {ssf::kCodecAdpcm16Header, media::kAudioDecode});
    for (int i = 0; i < 200; ++i) {
        Bytes frame(16 + 32);
        for (auto& v : frame) v = static_cast<std::uint8_t>(rng());
        const int predictor = static_cast<int>(rng() % 512) * 128 - 32768;
        const int index = static_cast<int>(rng() % 89);
        std::fill(frame.begin(), frame.begin() + 4, 0xFF);
        frame[10] = static_cast<std::uint8_t>(index | (rng() & 0x80));  // the top bit is not read
        frame[12] = static_cast<std::uint8_t>(predictor >> 8);
        frame[13] = static_cast<std::uint8_t>(predictor);
        const auto ours = DecodeOnce(dec, frame).samples;
        ASSERT_EQ(ours.size(), 64u);
        // The symmetric clamp only differs from FFmpeg's at -32768.
        const auto reference = FfmpegDecode(kImaQt, {QtBlock(predictor, index, frame.data() + 16)});
        bool clamped = false;
        for (std::int16_t s : reference) clamped = clamped || s == -32768;
        if (!clamped) {
            EXPECT_TRUE(SameSamples(ours, reference)) << "frame " << i;
        }
    }
}

}  // namespace
}  // namespace tarnwell::test
