#pragma once
// G.711 companding (ITU-T G.711), sample by sample. 16-bit linear PCM in and out; the 13-bit
// (A-law) and 14-bit (u-law) linear ranges of the standard are the top bits of the 16-bit value.

#include <cstdint>

namespace tarnwell::media::g711 {

std::uint8_t LinearToAlaw(std::int16_t pcm);
std::int16_t AlawToLinear(std::uint8_t code);
std::uint8_t LinearToUlaw(std::int16_t pcm);
std::int16_t UlawToLinear(std::uint8_t code);

}  // namespace tarnwell::media::g711
