#include <gtest/gtest.h>

#include <algorithm>

#include "media/audio/audio_test_util.h"
#include "media/audio/ima_adpcm_decoders.h"

namespace tarnwell::test {
namespace {

using Samples = std::vector<std::int16_t>;

TEST(AdpcmPlain, WorkedExampleAndStateAcrossFrames) {
    // From predictor 0, index 0: code 7 adds 0 + 7 + 3 + 1 = 11 (index 8, step 16); code 15
    // subtracts 2 + 16 + 8 + 4 = 30 (index 16, step 34). The next frame carries on: code 0 adds
    // 34 >> 3 = 4 (index 15, step 31), code 0 again adds 3.
    auto dec = OpenedDecoder(ssf::kCodecAdpcm);
    const auto first = DecodeOnce(*dec, {0x7F});
    EXPECT_EQ(first.result, 1);
    EXPECT_EQ(first.outputLength, 4u);
    EXPECT_EQ(first.samples, (Samples{11, -19}));
    EXPECT_EQ(DecodeOnce(*dec, {0x00}).samples, (Samples{-15, -12}));

    dec->Open(ssf::kCodecAdpcm, {ssf::kCodecAdpcm, media::kAudioDecode});  // Open resets the state
    EXPECT_EQ(DecodeOnce(*dec, {0x7F}).samples, (Samples{11, -19}));
}

TEST(AdpcmPlain, SymmetricClampWhereTheBlockFormsReachMinus32768) {
    Bytes down(200, 0xFF);  // code 15 again and again: the largest steps downwards
    auto plain = OpenedDecoder(ssf::kCodecAdpcm);
    const auto p = DecodeOnce(*plain, down).samples;
    EXPECT_EQ(*std::min_element(p.begin(), p.end()), -32767);

    Bytes block(168, 0xFF);
    block[4] = block[5] = 0;  // predictor 0
    block[6] = 0;             // index 0
    auto hi = OpenedDecoder(ssf::kCodecAdpcm168);
    const auto h = DecodeOnce(*hi, block).samples;
    EXPECT_EQ(*std::min_element(h.begin(), h.end()), -32768);
}

TEST(AdpcmPlain, OnlyWhatTheCapacityHolds) {
    // Each byte gives 4 output bytes; a 10-byte frame into 18 bytes of room decodes 4 bytes.
    auto dec = OpenedDecoder(ssf::kCodecAdpcm);
    std::vector<std::uint8_t> out(32, 0xEE);
    const Bytes frame(10, 0x7F);
    media::AudioDecodeCall f;
    f.input = frame.data();
    f.inputLength = 10;
    f.output = out.data();
    f.outputLength = 18;
    EXPECT_EQ(dec->Decode(f), 1);
    EXPECT_EQ(f.outputLength, 16u);
    EXPECT_TRUE(std::all_of(out.begin() + 16, out.end(), [](std::uint8_t b) { return b == 0xEE; }));
}

Bytes Block168(int predictor, int index, std::uint8_t fill) {
    Bytes b(168, fill);
    b[0] = 0x00;
    b[1] = 0x01;
    b[2] = 0x52;
    b[3] = 0x00;
    b[4] = static_cast<std::uint8_t>(predictor);
    b[5] = static_cast<std::uint8_t>(predictor >> 8);
    b[6] = static_cast<std::uint8_t>(index);
    b[7] = 0;
    return b;
}

TEST(AdpcmBlocks168, WholeBlocksEachFromItsOwnHeader) {
    auto dec = OpenedDecoder(ssf::kCodecAdpcm168);
    EXPECT_EQ(DecodeOnce(*dec, Bytes(167, 0x11)).result, 0);
    EXPECT_EQ(DecodeOnce(*dec, Bytes(167, 0x11)).outputLength, 0u);

    // Two blocks (and 10 bytes that are not a block): 1280 bytes. Code 7 from 1000 at index 0
    // gives 1011 (index 8), code 0 then adds 16 >> 3 = 2. The header predictor is not output.
    Bytes frame = Block168(1000, 0, 0x70);
    const Bytes second = Block168(-2000, 200, 0x70);  // index 200 is taken as 88
    frame.insert(frame.end(), second.begin(), second.end());
    frame.resize(frame.size() + 10, 0x12);
    const auto out = DecodeOnce(*dec, frame);
    EXPECT_EQ(out.result, 1);
    EXPECT_EQ(out.outputLength, 1280u);
    EXPECT_EQ(out.samples[0], 1011);
    EXPECT_EQ(out.samples[1], 1013);
    // Index 88 (step 32767): code 7 adds 4095 + 32767 + 16383 + 8191 = 61436, clamped.
    EXPECT_EQ(out.samples[320], 32767);
}

Bytes Block104(int first, int indexByte, std::uint8_t fill) {
    Bytes b(104, fill);
    b[0] = static_cast<std::uint8_t>(first);
    b[1] = static_cast<std::uint8_t>(first >> 8);
    b[2] = static_cast<std::uint8_t>(indexByte);
    b[3] = 0x5A;  // not read
    return b;
}

TEST(AdpcmBlocks104, LengthRulesAndTheUntouchedLengthField) {
    media::ImaAdpcm104Decoder dec;  // always open, even without Open
    EXPECT_EQ(dec.IsOpen(), 1);
    Bytes two = Block104(0, 0, 0);
    const Bytes more = Block104(0, 0, 0);
    two.insert(two.end(), more.begin(), more.end());
    const auto out = DecodeOnce(dec, two, 4096);
    EXPECT_EQ(out.result, 1);
    EXPECT_EQ(out.outputLength, 804u);

    for (std::size_t size : {0u, 103u, 105u, 210u}) {
        Bytes frame(size, 0);
        std::vector<std::uint8_t> pcm(4096);
        media::AudioDecodeCall f;
        f.input = frame.data();
        f.inputLength = static_cast<std::uint32_t>(size);
        f.output = pcm.data();
        f.outputLength = 4096;
        EXPECT_EQ(dec.Decode(f), 0) << size;
        EXPECT_EQ(f.outputLength, 4096u) << size;
    }
}

TEST(AdpcmBlocks104, RoundsOnceAndClampsTheHeaderIndex) {
    struct Row {
        const char* name;
        int first;
        int indexByte;
        std::uint8_t code;  // byte 4: low nibble first
        Samples expected;   // the first three samples
    };
    const Row rows[] = {
        // Index 10 (step 19): code 7 adds (15 * 19) >> 3 = 35, where the shift-and-add sum of
        // the other members gives 2 + 19 + 9 + 4 = 34; then index 18 (step 41), code 0 adds 5.
        {"one rounding", 0, 10, 0x07, {0, 35, 40}},
        // 0x7F = 127 is taken as 88: code 0 adds 32767 >> 3 = 4095, then 29794 >> 3 = 3724.
        {"index above 88", -5000, 0x7F, 0x00, {-5000, -905, 2819}},
        // 0xF0 = -16 as a signed byte is taken as 0 (step 7): code 8 subtracts 0.
        {"negative index", 300, 0xF0, 0x88, {300, 300, 300}},
    };
    for (const Row& r : rows) {
        media::ImaAdpcm104Decoder dec;
        Bytes block = Block104(r.first, r.indexByte, 0x00);
        block[4] = r.code;
        const auto s = DecodeOnce(dec, block).samples;
        ASSERT_EQ(s.size(), 201u) << r.name;
        EXPECT_EQ(Samples(s.begin(), s.begin() + 3), r.expected) << r.name;
    }
}

Bytes HeaderFrame(bool stateForm, int predictor, int indexByte, Bytes codes) {
    // Sized for the codes up front: growing it with insert draws a false -Warray-bounds from
    // GCC 12 at -O3.
    Bytes f(16 + codes.size(), 0);
    if (stateForm) {
        std::fill(f.begin(), f.begin() + 4, 0xFF);
    } else {
        f[3] = 0x01;
    }
    f[8] = 0x80;  // top bit of an unused value
    f[10] = static_cast<std::uint8_t>(indexByte);
    f[12] = static_cast<std::uint8_t>(predictor >> 8);
    f[13] = static_cast<std::uint8_t>(predictor);
    std::copy(codes.begin(), codes.end(), f.begin() + 16);
    return f;
}

TEST(AdpcmHeader16, StateFromTheHeaderOrFromZero) {
    auto dec = OpenedDecoder(ssf::kCodecAdpcm16Header);
    // 0x1234 = 4660 at index 5 (step 12; the top bit of byte 10 is not part of it): code 7 adds
    // 1 + 12 + 6 + 3 = 22 (index 13, step 25), code 0 adds 3.
    EXPECT_EQ(DecodeOnce(*dec, HeaderFrame(true, 0x1234, 0x85, {0x70})).samples,
              (Samples{4682, 4685}));
    // Any other first word: from 0 and 0, frame after frame.
    EXPECT_EQ(DecodeOnce(*dec, HeaderFrame(false, 0x1234, 0x85, {0x7F})).samples,
              (Samples{11, -19}));
    EXPECT_EQ(DecodeOnce(*dec, HeaderFrame(false, 0, 0, {0x7F})).samples, (Samples{11, -19}));
    // Index 127 is taken as 88: code 0 adds 32767 >> 3, then 29794 >> 3.
    EXPECT_EQ(DecodeOnce(*dec, HeaderFrame(true, 0, 0x7F, {0x00})).samples, (Samples{4095, 7819}));
}

TEST(AdpcmHeader16, ShortFramesAndTheMovedInput) {
    auto dec = OpenedDecoder(ssf::kCodecAdpcm16Header);
    const auto tooShort = DecodeOnce(*dec, Bytes(15, 0xFF));
    EXPECT_EQ(tooShort.result, 0);
    EXPECT_EQ(tooShort.outputLength, 0u);
    EXPECT_EQ(DecodeOnce(*dec, HeaderFrame(true, 0, 0, {})).result, 0);  // a header alone

    const Bytes frame = HeaderFrame(true, 100, 3, {0x12, 0x34});
    std::vector<std::uint8_t> pcm(64);
    media::AudioDecodeCall f;
    f.input = frame.data();
    f.inputLength = static_cast<std::uint32_t>(frame.size());
    f.output = pcm.data();
    f.outputLength = 64;
    EXPECT_EQ(dec->Decode(f), 1);
    EXPECT_EQ(f.input, frame.data() + 16);
    EXPECT_EQ(f.inputLength, 2u);
    EXPECT_EQ(f.outputLength, 8u);
}

}  // namespace
}  // namespace tarnwell::test
