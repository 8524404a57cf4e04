/*
 * Converts codec GUIDs between their printed form and the 16 stored bytes. Parsing collects the
 * hex digit pairs in display order and then reverses the bytes of the first three groups; printing
 * undoes that reordering, so any text that parses prints back as the same GUID in upper case with
 * braces.
 */
#include "ssf/format/guid.h"

#include <cstdio>
#include <cstdlib>

namespace tarnwell::ssf {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Guid> Guid::FromString(std::string_view text) {
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}') return std::nullopt;
        text = text.substr(1, 36);
    }
    if (text.size() != 36) return std::nullopt;
    if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    // The printed digits in display order.
    std::array<std::uint8_t, 16> display{};
    std::size_t n = 0;
    // The pairs lie wholly between the dashes, so text[i + 1] stays inside the 36 characters and
    // the 32 digits fill exactly 16 bytes.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) continue;
        const int hi = HexValue(text[i]);
        const int lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        display[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
        ++i;
    }
    // For a text starting 00112233-4455-6677 the stored bytes begin 33 22 11 00 55 44 77 66.
    Guid g;
    // Data1, Data2 and Data3 are stored little-endian.
    g.bytes[0] = display[3];
    g.bytes[1] = display[2];
    g.bytes[2] = display[1];
    g.bytes[3] = display[0];
    g.bytes[4] = display[5];
    g.bytes[5] = display[4];
    g.bytes[6] = display[7];
    g.bytes[7] = display[6];
    for (int i = 8; i < 16; ++i) g.bytes[i] = display[i];
    return g;
}

std::string Guid::ToString() const {
    // The text takes 38 characters plus the terminating zero, 39 in all.
    char out[40];
    const auto& b = bytes;
    std::snprintf(out, sizeof out,
                  "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[3],
                  b[2], b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return out;
}

Guid GuidLiteral(std::string_view text) {
    auto g = Guid::FromString(text);
    if (!g) std::abort();
    return *g;
}

}  // namespace tarnwell::ssf
