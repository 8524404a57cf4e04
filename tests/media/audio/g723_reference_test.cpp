// G.723 at 24 kbit/s against FFmpeg's G.726 decoder and encoder (little-endian packing, 3 bits).
//
// FFmpeg rounds one step differently from the standard: it mixes the fast and slow scale factors
// as (yl + (yu - (yl >> 6)) * al) >> 6, where G.726 forms (yl >> 6) plus the product truncated
// toward zero. With that one step switched to FFmpeg's rounding our codec must agree with FFmpeg
// on every sample; with the standard's rounding it agrees until the first sample whose scale
// factor the two forms round apart.
//
// The other difference is the output of a reconstructed signal beyond 14 bits: FFmpeg wraps
// four times the signal into 16 bits (a full-scale click of the opposite sign), we saturate.
// Loud near-full-scale sound reaches it. Such samples must be saturated in ours and of the
// opposite sign in FFmpeg's; the codec state is the same either way.
#include <gtest/gtest.h>

#include <cmath>

#include "media/audio/audio_test_util.h"
#include "media/audio/ffmpeg_audio.h"
#include "media/audio/g723_codec.h"
#include "media/audio/sample_compare.h"
#include "media/audio/test_signals.h"

namespace tarnwell::test {
namespace {

const FfmpegCodec kG726le{AV_CODEC_ID_ADPCM_G726LE, 8000, 0, 3, 24000};

std::vector<Bytes> EncodeFrames(const std::vector<std::int16_t>& pcm, std::size_t frameSamples) {
    auto enc = OpenedDecoder(ssf::kCodecG723);
    std::vector<Bytes> frames;
    for (std::size_t first = 0; first + frameSamples <= pcm.size(); first += frameSamples) {
        frames.push_back(EncodeOnce(
            *enc,
            std::vector<std::int16_t>(pcm.begin() + first, pcm.begin() + first + frameSamples)));
    }
    return frames;
}

// Reads 3-bit codes least significant bit first, as FFmpeg's g726le does.
std::vector<int> Codes(const std::vector<Bytes>& frames) {
    std::vector<int> codes;
    for (const Bytes& f : frames) {
        std::uint64_t bits = 0;
        int have = 0;
        std::size_t next = 0;
        for (std::size_t k = 0; k < f.size() * 8 / 3; ++k) {
            while (have < 3) {
                bits |= static_cast<std::uint64_t>(f[next++]) << have;
                have += 8;
            }
            codes.push_back(static_cast<int>(bits & 7));
            bits >>= 3;
            have -= 3;
        }
    }
    return codes;
}

// Equal, except where our output saturated and FFmpeg's wrapped around.
::testing::AssertionResult SameOrSaturated(const std::vector<std::int16_t>& ours,
                                           const std::vector<std::int16_t>& reference,
                                           std::size_t* saturated = nullptr) {
    if (ours.size() != reference.size()) return ::testing::AssertionFailure() << "lengths differ";
    std::size_t wrapped = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        if (ours[i] == reference[i]) continue;
        const bool explained =
            (ours[i] == 32767 && reference[i] < 0) || (ours[i] == -32768 && reference[i] >= 0);
        if (!explained) {
            return ::testing::AssertionFailure()
                   << "sample " << i << ": " << ours[i] << " vs " << reference[i];
        }
        ++wrapped;
    }
    if (saturated) *saturated = wrapped;
    return ::testing::AssertionSuccess();
}

std::vector<std::int16_t> DecodeCodes(const std::vector<int>& codes, media::G723ScaleMix mix) {
    media::G723Codec codec(mix);
    std::vector<std::int16_t> out;
    for (int c : codes) out.push_back(codec.Decode(c));
    return out;
}

// Index of the first code whose scale factor the two mixing forms round apart.
std::size_t FirstMixDisagreement(const std::vector<int>& codes) {
    media::G723Codec::State s;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int al = s.ap >= 256 ? 64 : s.ap >> 2;
        const int dif = s.yu - (s.yl >> 6);
        const int standard = (s.yl >> 6) + (dif < 0 ? -((-dif * al) >> 6) : (dif * al) >> 6);
        const int ffmpeg = (s.yl + dif * al) >> 6;
        if (standard != ffmpeg) return i;
        s.Decode(codes[i]);
    }
    return codes.size();
}

void CompareWithFfmpeg(const std::vector<Bytes>& frames, std::size_t expectedSamples) {
    const auto reference = FfmpegDecode(kG726le, frames);
    ASSERT_EQ(reference.size(), expectedSamples);
    const auto codes = Codes(frames);

    // FFmpeg's rounding: every sample equal but the few that FFmpeg wrapped.
    EXPECT_TRUE(
        SameOrSaturated(DecodeCodes(codes, media::G723ScaleMix::kFfmpegRounding), reference));

    // The member (standard rounding) equals the codec run over the same codes ...
    auto dec = OpenedDecoder(ssf::kCodecG723);
    const auto ours = DecodeAll(*dec, frames);
    EXPECT_TRUE(SameSamples(ours, DecodeCodes(codes, media::G723ScaleMix::kStandard)));

    // ... and FFmpeg up to the first differently rounded scale factor, which these signals reach.
    const std::size_t split = FirstMixDisagreement(codes);
    ASSERT_LT(split, codes.size());
    EXPECT_TRUE(SameOrSaturated({ours.begin(), ours.begin() + split},
                                {reference.begin(), reference.begin() + split}));
}

TEST(G723Reference, OurEncoderOutputDecodesAsInFfmpeg) {
    const auto frames = EncodeFrames(SpeechLikeSignal(5.0), 240);
    CompareWithFfmpeg(frames, frames.size() * 240);
}

TEST(G723Reference, FfmpegEncoderOutputDecodesAsInFfmpeg) {
    const std::size_t n = static_cast<std::size_t>(FfmpegG726FrameSize());
    auto pcm = SpeechLikeSignal(5.0, 3);
    pcm.resize(pcm.size() / n * n);
    CompareWithFfmpeg(FfmpegEncodeG726le(pcm), pcm.size());
}

TEST(G723Reference, CodesNoEncoderEmits) {
    // Every 7th code of a real stream replaced by code 0 (positive zero), which encoders never
    // emit.
    auto frames = EncodeFrames(SpeechLikeSignal(2.0, 5), 240);
    std::size_t k = 0;
    for (Bytes& f : frames) {
        for (std::size_t g = 0; g < f.size() / 3; ++g) {
            std::uint32_t group = f[3 * g] | f[3 * g + 1] << 8 | std::uint32_t{f[3 * g + 2]} << 16;
            for (int c = 0; c < 8; ++c, ++k) {
                if (k % 7 == 0) group &= ~(7u << 3 * c);
            }
            f[3 * g] = static_cast<std::uint8_t>(group);
            f[3 * g + 1] = static_cast<std::uint8_t>(group >> 8);
            f[3 * g + 2] = static_cast<std::uint8_t>(group >> 16);
        }
    }
    CompareWithFfmpeg(frames, frames.size() * 240);
}

TEST(G723Reference, HandWorkedScaleFactorMix) {
    // yl = 3900.15625 (249610 / 64), yu = 3951, ap = 120 so al = 30: the product is 51 * 30 =
    // 1530. Standard: y = 3900 + (1530 >> 6) = 3923. FFmpeg: (249610 + 1530) >> 6 = 3924.
    // Code 3: dql = 373 + (y >> 2) = 1353 (1354), exponent 10, mantissa 128 + 73 (74), so
    // dq = 201 * 128 >> 4 = 1608 (1616). The predictor is silent: the sample is 4 * dq.
    media::G723Codec::State s;
    s.yl = 249610;
    s.yu = 3951;
    s.ap = 120;
    auto f = s;
    f.mix = media::G723ScaleMix::kFfmpegRounding;
    EXPECT_EQ(s.Decode(3), 6432);
    EXPECT_EQ(f.Decode(3), 6464);
}

}  // namespace
}  // namespace tarnwell::test
