#include "ssf/crypto/light_cipher.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/hex_bytes.h"

namespace tarnwell::ssf {
namespace {

using test::HexBytes;

constexpr std::uint32_t kInitialP0 = 0x243F6A88;  // first words of the Blowfish P-array
constexpr std::uint32_t kInitialP9 = 0x38D01377;

// Worked by hand: with Q0..Q9 the P words after the key is XORed in, the five mixing steps
// leave P = Q9, Q0, Q0^Q9, 0, Q9, Q0, Q0^Q9, 0, Q9, Q0 (each step sees the P[0] and P[9] that
// the steps before it wrote).
std::array<std::uint32_t, 10> MixedP(std::uint32_t q0, std::uint32_t q9) {
    return {q9, q0, q0 ^ q9, 0, q9, q0, q0 ^ q9, 0, q9, q0};
}

std::array<std::uint32_t, 10> PArray(const LightCipher& c) {
    std::array<std::uint32_t, 10> p{};
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = c.P(i);
    return p;
}

TEST(LightCipher, KeyScheduleMatchesTheHandWorkedMixing) {
    struct Row {
        const char* key;
        std::uint32_t q0;  // P[0] after the XOR
        std::uint32_t q9;  // P[9] after the XOR
    };
    const Row rows[] = {
        {"00000000", kInitialP0, kInitialP9},
        {"12345678", kInitialP0 ^ 0x12345678, kInitialP9 ^ 0x12345678},
        // Word 9 takes the second key word of an 8-byte key.
        {"0102030405060708", kInitialP0 ^ 0x01020304, kInitialP9 ^ 0x05060708},
        // Three bytes wrap within a word: word 0 is 61 62 63 61, word 9 (bytes 36..39) 61 62 63 61.
        {"616263", kInitialP0 ^ 0x61626361, kInitialP9 ^ 0x61626361},
    };
    for (const Row& r : rows) {
        const auto key = HexBytes(r.key);
        LightCipher c;
        c.SetKey(key.data(), key.size());
        EXPECT_EQ(PArray(c), MixedP(r.q0, r.q9)) << r.key;
        EXPECT_EQ(c.Key(), key);
    }
}

TEST(LightCipher, DeciphersLittleEndianWordPairsAndLeavesTheTail) {
    const auto key = HexBytes("12345678");
    LightCipher c;
    c.SetKey(key.data(), key.size());
    // (w0, w1) becomes (w1 ^ P[0], w0 ^ P[9]); P[0] = P9' and P[9] = P0' from the schedule.
    const std::uint32_t p0 = kInitialP9 ^ 0x12345678;
    const std::uint32_t p9 = kInitialP0 ^ 0x12345678;
    std::vector<std::uint8_t> data = HexBytes("0403020108070605AABBCC");
    c.Decipher(data.data(), data.size());
    const std::uint32_t out0 = 0x05060708 ^ p0;
    const std::uint32_t out1 = 0x01020304 ^ p9;
    const std::vector<std::uint8_t> expected = {std::uint8_t(out0),
                                                std::uint8_t(out0 >> 8),
                                                std::uint8_t(out0 >> 16),
                                                std::uint8_t(out0 >> 24),
                                                std::uint8_t(out1),
                                                std::uint8_t(out1 >> 8),
                                                std::uint8_t(out1 >> 16),
                                                std::uint8_t(out1 >> 24),
                                                0xAA,
                                                0xBB,
                                                0xCC};
    EXPECT_EQ(data, expected);
}

TEST(LightCipher, EncipherUndoesDecipherAndRekeyingResets) {
    std::vector<std::uint8_t> plain(83);
    for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 13);
    const auto key = HexBytes("A1B2C3D4");
    LightCipher c;
    c.SetKey(HexBytes("FFFFFFFF").data(), 4);
    c.SetKey(key.data(), key.size());
    LightCipher fresh;
    fresh.SetKey(key.data(), key.size());
    EXPECT_EQ(PArray(c), PArray(fresh));

    auto data = plain;
    c.Encipher(data.data(), data.size());
    EXPECT_NE(data, plain);
    c.Decipher(data.data(), data.size());
    EXPECT_EQ(data, plain);
}

TEST(LightCipher, KeysStopAt40Bytes) {
    std::vector<std::uint8_t> key(48);
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(0x30 + i);
    LightCipher a;
    LightCipher b;
    a.SetKey(key.data(), key.size());
    b.SetKey(key.data(), 40);
    EXPECT_EQ(PArray(a), PArray(b));
    EXPECT_EQ(a.Key().size(), 40u);
}

}  // namespace
}  // namespace tarnwell::ssf
