#pragma once
// 16-bit little-endian PCM samples in byte buffers.

#include <cstdint>

namespace tarnwell::media {

inline void PutPcm(std::uint8_t* p, int sample) {
    p[0] = static_cast<std::uint8_t>(sample);
    p[1] = static_cast<std::uint8_t>(sample >> 8);
}

inline std::int16_t GetPcm(const std::uint8_t* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

}  // namespace tarnwell::media
