/*
 * Checks the G.711 decoder through its public calls: known codes against known samples, which
 * directions open it, and a round trip over all 256 codes. Decoding and encoding use the same
 * class, told apart by the direction given to Open.
 */
#include "media/audio/g711_decoder.h"

#include <gtest/gtest.h>

#include "media/audio/audio_test_util.h"

namespace tarnwell::test {
namespace {

TEST(G711Decoder, WorkedValuesAndLawFromTheVariant) {
    struct Row {
        ssf::CodecId codec;
        std::uint8_t code;
        std::int16_t sample;
    };
    // u-law has two codes for zero, 0xFF and 0x7F, while A-law has none and its smallest levels
    // are 8 and -8. The last row shows that variant 7 decodes as A-law: u-law would turn 0xD5 into
    // 716.
    const Row rows[] = {
        {ssf::kCodecG711Ulaw, 0xFF, 0},      {ssf::kCodecG711Ulaw, 0x7F, 0},
        {ssf::kCodecG711Ulaw, 0x00, -32124}, {ssf::kCodecG711Ulaw, 0x80, 32124},
        {ssf::kCodecG711Alaw, 0xD5, 8},      {ssf::kCodecG711Alaw, 0x55, -8},
        {ssf::kCodecG711Alaw, 0xAA, 32256},  {ssf::MakeCodecId(ssf::kAudioG711, 7), 0xD5, 8},
    };
    for (const Row& r : rows) {
        auto dec = OpenedDecoder(r.codec);
        const auto out = DecodeOnce(*dec, {r.code});
        EXPECT_EQ(out.result, 1);
        ASSERT_EQ(out.samples.size(), 1u);
        EXPECT_EQ(out.samples[0], r.sample) << std::hex << r.codec << " " << int(r.code);
    }
}

TEST(G711Decoder, DirectionDecidesWhatOpens) {
    media::G711Decoder g;
    EXPECT_EQ(g.IsOpen(), 0);
    // Direction 2 leaves the decoder closed, and the decode that follows is refused.
    g.Open(ssf::kCodecG711Alaw, {ssf::kCodecG711Alaw, 2});
    EXPECT_EQ(g.IsOpen(), 0);
    EXPECT_EQ(DecodeOnce(g, {0xD5}).result, 0);

    g.Open(ssf::kCodecG711Alaw, {ssf::kCodecG711Alaw, media::kAudioEncode});
    EXPECT_EQ(g.IsOpen(), 1);
    EXPECT_EQ(DecodeOnce(g, {0xD5}).result, 0);  // an encoder does not decode
    EXPECT_EQ(EncodeOnce(g, {8, -8}), (Bytes{0xD5, 0x55}));

    g.Open(ssf::kCodecG711Ulaw, {ssf::kCodecG711Ulaw, media::kAudioDecode});
    // Empty input returns 0 even while the decoder is open.
    EXPECT_EQ(DecodeOnce(g, {}).result, 0);
    g.Close();
    EXPECT_EQ(g.IsOpen(), 0);
}

TEST(G711Decoder, EncodeInvertsDecode) {
    for (ssf::CodecId codec : {ssf::kCodecG711Alaw, ssf::kCodecG711Ulaw}) {
        auto dec = OpenedDecoder(codec);
        auto enc = OpenedDecoder(codec, media::kAudioEncode);
        Bytes all(256);
        for (int c = 0; c < 256; ++c) all[c] = static_cast<std::uint8_t>(c);
        const auto pcm = DecodeOnce(*dec, all).samples;
        auto codes = EncodeOnce(*enc, pcm);
        // Code 0x7F decodes to 0 and so comes back as 0xFF; this one entry is patched before the
        // comparison. The other codes have levels of their own and must return exactly.
        if (codec == ssf::kCodecG711Ulaw) codes[0x7F] = 0x7F;  // both zeros encode as 0xFF
        EXPECT_EQ(codes, all) << std::hex << codec;
    }
}

}  // namespace
}  // namespace tarnwell::test
