#include "media/audio/g723_decoder.h"

#include <gtest/gtest.h>

#include "media/audio/audio_test_util.h"
#include "media/audio/g723_codec.h"

namespace tarnwell::test {
namespace {

TEST(G723Decoder, CodesPerFrameLength) {
    struct Row {
        std::size_t bytes;
        std::size_t samples;
    };
    for (const Row r : {Row{3, 8}, Row{4, 10}, Row{5, 13}, Row{1, 2}, Row{2, 5}, Row{90, 240}}) {
        auto dec = OpenedDecoder(ssf::kCodecG723);
        const auto out = DecodeOnce(*dec, Bytes(r.bytes, 0x5A));
        EXPECT_EQ(out.result, 1) << r.bytes;
        EXPECT_EQ(out.samples.size(), r.samples) << r.bytes;
        EXPECT_EQ(out.outputLength, 2 * r.samples) << r.bytes;
    }
    auto dec = OpenedDecoder(ssf::kCodecG723);
    const auto none = DecodeOnce(*dec, {});
    EXPECT_EQ(none.result, 0);
    EXPECT_EQ(none.outputLength, 0u);
}

TEST(G723Decoder, CodesArePackedLeastSignificantBitFirst) {
    // Codes 1..7, 0 then 6, 5: 0b000'111'110'101'100'011'010'001 = 0x1F58D1, then 6 | 5 << 3.
    const Bytes frame = {0xD1, 0x58, 0x1F, 0x2E};
    media::G723Codec codec;
    std::vector<std::int16_t> expected;
    for (int c : {1, 2, 3, 4, 5, 6, 7, 0, 6, 5}) expected.push_back(codec.Decode(c));
    auto dec = OpenedDecoder(ssf::kCodecG723);
    EXPECT_EQ(DecodeOnce(*dec, frame).samples, expected);
}

TEST(G723Decoder, StateCarriesOverUntilReopened) {
    Bytes frame(30);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 53);
    auto dec = OpenedDecoder(ssf::kCodecG723);
    const auto first = DecodeOnce(*dec, frame).samples;
    EXPECT_NE(DecodeOnce(*dec, frame).samples, first);
    dec->Close();
    EXPECT_EQ(dec->IsOpen(), 0);
    EXPECT_EQ(DecodeOnce(*dec, frame).result, 0);
    dec->Open(ssf::kCodecG723, {ssf::kCodecG723, media::kAudioDecode});
    EXPECT_EQ(DecodeOnce(*dec, frame).samples, first);
}

TEST(G723Codec, StandardSixteenBitArithmeticWorkedByHand) {
    // Six zero-section terms, each b = 32764 (8191 after >> 2: exponent 13, mantissa 63) times
    // dq with exponent 15, mantissa 63: (63 * 63 + 48) >> 4 = 251, shifted 28 - 19 = 9 places
    // and kept to 15 bits: 128512 & 32767 = 30208. Their 16-bit sum wraps: 6 * 30208 - 131072
    // = 50176, which is -15360, so the estimate is -7680. Code 3 at y = 544 reconstructs
    // dq = 15: the sample is 4 * (-7680 + 15).
    media::G723Codec::State s;
    for (int i = 0; i < 6; ++i) {
        s.b[i] = 32764;
        s.dq[i] = 15 << 6 | 63;
    }
    EXPECT_EQ(s.Decode(3), -30660);
}

TEST(G723Codec, OutputBeyondFourteenBitsSaturates) {
    // One term: exponent 13 + 13 = 26 shifts 251 by 7 to 32128; the estimate is 16064 and the
    // signal 16064 + 15 = 16079, whose 16-bit form would be 64316.
    media::G723Codec::State s;
    s.b[0] = 32764;
    s.dq[0] = 13 << 6 | 63;
    auto negative = s;
    EXPECT_EQ(s.Decode(3), 32767);
    negative.dq[0] |= 0x400;  // the same term, negative
    EXPECT_EQ(negative.Decode(4), -32768);
}

}  // namespace
}  // namespace tarnwell::test
