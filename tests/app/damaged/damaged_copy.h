#pragma once
// Damaged copies of a backup file, the way disks, copies and recorders spoil them: cut short,
// bits flipped, bursts of zeros or noise, a record whose length runs past the end, a header chunk
// written twice, an index pointer past the end. Each copy is a pure function of the bytes, the
// kind and a seed, so a failing case is repeated from its seed alone.
//
// Plain functions over caller-owned bytes; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwell::test {

enum class Damage {
    kCut,            // cut at a random point
    kFlippedBytes,   // a few dozen random bytes with a bit flipped
    kZeroBurst,      // a run of zeros over part of the file
    kNoiseBurst,     // a run of random bytes over part of the file
    kLengthPastEnd,  // one record's length field pointing past the end of the file
    kRepeatedChunk,  // one header chunk written twice (the container length grown to match)
    kIndexOutside,   // the index pointer pointing past the end of the file
};

const char* DamageName(Damage kind);

// A damaged copy of `file`, with a line saying what was done; nullopt when the file has nothing
// the kind can damage (no records, no index pointer).
struct DamagedCopy {
    std::vector<std::uint8_t> bytes;
    std::string what;
};
std::optional<DamagedCopy> Damaged(const std::vector<std::uint8_t>& file, Damage kind,
                                   std::uint32_t seed);

}  // namespace tarnwell::test
