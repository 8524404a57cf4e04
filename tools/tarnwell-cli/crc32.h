#pragma once
// CRC-32 (IEEE 802.3, as zlib computes it), to fingerprint payloads in listings. Any thread.

#include <cstddef>
#include <cstdint>

namespace tarnwell::cli {

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size);

}  // namespace tarnwell::cli
