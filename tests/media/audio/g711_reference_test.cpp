// G.711 against FFmpeg's pcm_alaw and pcm_mulaw decoders, every code of each law.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "media/audio/audio_test_util.h"
#include "media/audio/ffmpeg_audio.h"
#include "media/audio/g711.h"
#include "media/audio/sample_compare.h"

namespace tarnwell::test {
namespace {

// Each code sits at the index equal to its value, so the position of a differing sample names the
// code. The counter is an int because a byte would wrap at 255 and never end the loop.
Bytes AllCodes() {
    Bytes codes(256);
    for (int c = 0; c < 256; ++c) codes[c] = static_cast<std::uint8_t>(c);
    return codes;
}

TEST(G711Reference, EveryCodeDecodesAsInFfmpeg) {
    struct Law {
        ssf::CodecId codec;
        AVCodecID ffmpeg;
    };
    for (const Law& law : {Law{ssf::kCodecG711Alaw, AV_CODEC_ID_PCM_ALAW},
                           Law{ssf::kCodecG711Ulaw, AV_CODEC_ID_PCM_MULAW}}) {
        auto dec = OpenedDecoder(law.codec);
        const auto ours = DecodeOnce(*dec, AllCodes());
        // 256 codes of one byte each become 256 samples of two bytes.
        EXPECT_EQ(ours.outputLength, 512u);
        EXPECT_TRUE(SameSamples(ours.samples, FfmpegDecode({law.ffmpeg, 8000}, {AllCodes()})))
            << std::hex << law.codec;
    }
}

// Encoding quantises by intervals: every input lands on a level next to it (the one just below or
// just above; the outermost level beyond the range), and larger inputs never land lower.
TEST(G711Reference, EncodingLandsOnAnAdjacentLevel) {
    struct Law {
        std::uint8_t (*encode)(std::int16_t);
        std::int16_t (*decode)(std::uint8_t);
        const char* name;
    };
    for (const Law& law : {Law{media::g711::LinearToAlaw, media::g711::AlawToLinear, "A-law"},
                           Law{media::g711::LinearToUlaw, media::g711::UlawToLinear, "u-law"}}) {
        std::vector<int> levels;
        for (int c = 0; c < 256; ++c) levels.push_back(law.decode(static_cast<std::uint8_t>(c)));
        // Sorted for the binary search below. Zero appears twice for u-law, which does no harm
        // since only values are compared.
        std::sort(levels.begin(), levels.end());
        // Starts below every level so that the first input cannot count as a step down.
        int previous = std::numeric_limits<int>::min();
        int faults = 0;
        // An int counter, since a 16-bit one could not pass 32767 to end the loop.
        for (int x = -32768; x <= 32767; ++x) {
            const int got = law.decode(law.encode(static_cast<std::int16_t>(x)));
            // The first level not below x. For A-law, x = 3 gives up = 8 and down = -8, and either
            // is accepted. At x = 8 both are 8, so an exact level must map to itself. At x = 32767
            // there is no level above, and both become the top level, 32256.
            const auto above = std::lower_bound(levels.begin(), levels.end(), x);
            const int up = above == levels.end() ? levels.back() : *above;
            const int down = above == levels.begin()                  ? levels.front()
                             : (above != levels.end() && *above == x) ? x
                                                                      : *(above - 1);
            if ((got != up && got != down) || got < previous) {
                // Prints at most five failures per law, but goes on counting so that the final
                // check reports the full number.
                if (faults++ < 5) ADD_FAILURE() << law.name << ": " << x << " -> " << got;
            }
            previous = got;
        }
        EXPECT_EQ(faults, 0) << law.name;
    }
}

}  // namespace
}  // namespace tarnwell::test
