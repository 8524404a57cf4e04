#pragma once
// The integer hash the generated pictures draw their value noise from: a still background made
// of blocky lattice values, and per-picture sensor noise.
//
// Threads: any; pure functions.

#include <cstdint>

namespace tarnwell::ssfgen {

inline std::uint32_t NoiseHash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352DU;
    x ^= x >> 15;
    x *= 0x846CA68BU;
    x ^= x >> 16;
    return x;
}

// The value 0..255 of lattice point (gx, gy) of one octave of the noise.
inline int LatticeValue(std::uint32_t seed, int gx, int gy, std::uint32_t octave) {
    return static_cast<int>(NoiseHash(seed * 0x9E3779B9U ^ octave * 0x85EBCA6BU ^
                                      static_cast<std::uint32_t>(gx) * 73856093U ^
                                      static_cast<std::uint32_t>(gy) * 19349663U) &
                            0xFF);
}

}  // namespace tarnwell::ssfgen
