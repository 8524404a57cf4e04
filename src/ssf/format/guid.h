#pragma once
// A 16-byte codec GUID as stored in the stream information chunks: Data1, Data2 and Data3
// little-endian, Data4 as eight bytes in order.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwell::ssf {

struct Guid {
    std::array<std::uint8_t, 16> bytes{};

    // Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional, either case).
    static std::optional<Guid> FromString(std::string_view text);
    // The registry form, upper case with braces.
    std::string ToString() const;

    friend bool operator==(const Guid&, const Guid&) = default;
};

// For tables built from literals; aborts on a malformed literal (a programming error).
Guid GuidLiteral(std::string_view text);

}  // namespace tarnwell::ssf
