/*
 * Turns pairs of hex digits into bytes, high digit first, so "1aF0" gives 0x1a and 0xf0.
 */
#pragma once
// Hex text to bytes for test tables.

#include <cstdint>
#include <string_view>
#include <vector>

namespace tarnwell::test {

inline std::vector<std::uint8_t> HexBytes(std::string_view hex) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return c - 'A' + 10;
    };
    std::vector<std::uint8_t> out;
    // Pairs go by position, so the text must hold no separators; a last unpaired digit is dropped.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    }
    return out;
}

}  // namespace tarnwell::test
