/*
 * Checks that a bit array numbers its bits from the top of each byte, rounds its size up to whole
 * bytes and refuses reads past them. SetBitCount must come before Load, because it sets how many
 * bytes Load takes and clears the earlier content.
 */
#include "platform/bit_array.h"

#include <gtest/gtest.h>

namespace tarnwell::platform {
namespace {

TEST(BitArray, TwelveBitsReadMostSignificantBitFirstUpToTheWholeBytes) {
    BitArray bits;
    bits.SetBitCount(12);
    EXPECT_EQ(bits.ByteCount(), 2u);
    // Index i is mask 0x80 >> (i % 8) of byte i / 8, so index 5 is 0x04 in byte 0.
    const std::uint8_t bytes[2] = {0x80 | 0x04, 0x80 | 0x01};  // bits 0, 5, 8, 15
    bits.Load(bytes);

    const struct {
        std::uint32_t index;
        std::uint8_t value;
    } cases[] = {{0, 1}, {1, 0}, {5, 1}, {7, 0}, {8, 1}, {9, 0}, {14, 0}, {15, 1}};
    for (const auto& c : cases) {
        // 0xAA is no bit value, so a refused read that wrote to out would show.
        std::uint8_t out = 0xAA;
        EXPECT_EQ(bits.GetBit(c.index, out), 1) << c.index;
        EXPECT_EQ(out, c.value) << c.index;
    }
    std::uint8_t out = 0xAA;
    EXPECT_EQ(bits.GetBit(16, out), 0);
    EXPECT_EQ(out, 0xAA);
}

TEST(BitArray, ResizingDropsTheOldBitsAndZeroLeavesNothingReadable) {
    BitArray bits;
    bits.SetBitCount(8);
    const std::uint8_t ones = 0xFF;
    bits.Load(&ones);
    bits.SetBitCount(16);
    std::uint8_t out = 0xAA;
    ASSERT_EQ(bits.GetBit(0, out), 1);
    EXPECT_EQ(out, 0);

    bits.SetBitCount(0);
    EXPECT_EQ(bits.ByteCount(), 0u);
    bits.Load(&ones);  // nothing to load into
    out = 0xAA;
    EXPECT_EQ(bits.GetBit(0, out), 0);
    EXPECT_EQ(out, 0xAA);
}

}  // namespace
}  // namespace tarnwell::platform
