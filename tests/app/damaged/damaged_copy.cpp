/*
 * Spoils a copy of a file's bytes in one chosen way and leaves the input as it was. Damaged seeds
 * a generator and branches on the kind: cuts, flips and bursts land wherever Place puts them,
 * while the other kinds first walk the header chunks or records to find the one field or chunk to
 * spoil. Every choice is drawn from that single generator in a fixed order, so adding, removing or
 * swapping a draw changes what the existing seeds produce.
 */
#include "damaged_copy.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "ssf/format/bytes.h"
#include "ssf/format/container_layout.h"
#include "ssf/format/header_chunks.h"
#include "ssf/format/record_head.h"

namespace tarnwell::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

using ssf::LoadU32;
using ssf::StoreU32;

// Needs lo <= hi, as the distribution requires. How it turns generator output into a number is up
// to the standard library, so a seed may give other damage when built with another one.
std::size_t Pick(std::mt19937& rng, std::size_t lo, std::size_t hi) {  // lo..hi inclusive
    return std::uniform_int_distribution<std::size_t>(lo, hi)(rng);
}

// A place in the file: a third of the time among the header and the first records, where a
// little damage decides whether the file opens at all, otherwise anywhere.
std::size_t Place(std::mt19937& rng, const Bytes& file, std::size_t room) {
    // The last offset at which `room` bytes still fit, so room may not exceed the file's size. For
    // 10000 bytes and a room of 100 it is 9900; one draw in three then picks from 0 to 2048, the
    // others from 0 to 9900.
    const std::size_t last = file.size() - room;
    if (Pick(rng, 0, 2) == 0) return Pick(rng, 0, std::min<std::size_t>(last, 2048));
    return Pick(rng, 0, last);
}

// Where the header chunks end and the records begin; 0 when the header does not parse.
std::size_t RecordsStart(const Bytes& file, int& version) {
    // The version is set only when the header parses, so callers test the result for 0 before they
    // use it.
    const ssf::SsfHeader h = ssf::ParseHeader(file.data(), file.size());
    if (h.status == ssf::HeaderStatus::kCorrupted) return 0;
    version = h.Version();
    return ssf::kPreambleSize + h.container.length + ssf::kDataLengthChunkSize;
}

// The header chunks as (offset, length), in file order.
std::vector<std::pair<std::size_t, std::size_t>> HeaderChunks(const Bytes& file) {
    std::vector<std::pair<std::size_t, std::size_t>> chunks;
    if (file.size() < ssf::kFirstChunkOffset) return chunks;
    // The container's length field lies 4 bytes into its head and counts from the end of the
    // preamble.
    const std::size_t end =
        ssf::kPreambleSize + LoadU32(file.data() + ssf::kContainerHeadOffset + 4);
    // A chunk starts with a 4-byte tag and a 4-byte length, so 8 bytes must be left before either
    // is read.
    for (std::size_t pos = ssf::kFirstChunkOffset; pos + 8 <= std::min(end, file.size());) {
        const std::size_t length = LoadU32(file.data() + pos + 4);
        // The length includes those 8 bytes. A smaller one is no whole chunk, and 0 would keep the
        // walk on the same spot for ever.
        if (length < 8 || pos + length > end) break;
        chunks.emplace_back(pos, length);
        pos += length;
    }
    return chunks;
}

std::optional<DamagedCopy> LengthPastEnd(const Bytes& file, std::mt19937& rng) {
    int version = 0;
    const std::size_t start = RecordsStart(file, version);
    if (start == 0) return std::nullopt;
    // Every record's offset, walked by the length fields.
    std::vector<std::size_t> records;
    for (std::size_t pos = start; pos < file.size();) {
        const std::uint32_t length =
            ssf::RecordLengthField(file.data() + pos, file.size() - pos, version);
        // The walk ends at a length that marks the end of the records or exceeds what is left, so
        // only records lying wholly inside the file can be picked.
        if (ssf::EndsRecords(length) || length > file.size() - pos) break;
        records.push_back(pos);
        pos += length;
    }
    if (records.empty()) return std::nullopt;
    const std::size_t at = records[Pick(rng, 0, records.size() - 1)];
    Bytes out = file;
    // Counted from the record's own start, so at least one byte too many: in a file of 1000 bytes,
    // a record at 900 has 100 left and gets a length from 101 to 1048676.
    const std::size_t past = file.size() - at + Pick(rng, 1, 1 << 20);
    if (ssf::LengthFieldSize(version) == 2) {
        // A two-byte field is capped at 0xFFFF, because cutting off the high bits would give a
        // small, ordinary length: 70000 would turn into 4464. The bytes are stored low one first.
        const std::uint32_t value = static_cast<std::uint32_t>(std::min<std::size_t>(past, 0xFFFF));
        out[at] = static_cast<std::uint8_t>(value);
        out[at + 1] = static_cast<std::uint8_t>(value >> 8);
    } else {
        StoreU32(out.data() + at, static_cast<std::uint32_t>(past));
    }
    return DamagedCopy{std::move(out), "record at " + std::to_string(at) + " of " +
                                           std::to_string(records.size()) + " says " +
                                           std::to_string(past) + " bytes"};
}

std::optional<DamagedCopy> RepeatedChunk(const Bytes& file, std::mt19937& rng) {
    const auto chunks = HeaderChunks(file);
    if (chunks.empty()) return std::nullopt;
    const auto [offset, length] = chunks[Pick(rng, 0, chunks.size() - 1)];
    // The copy is built from three pieces: everything up to the chunk's end, the chunk again, then
    // the rest. A chunk at 100 of length 20 is repeated at 120, and what stood at 120 moves to
    // 140.
    Bytes out(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(offset + length));
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(offset),
               file.begin() + static_cast<std::ptrdiff_t>(offset + length));
    out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(offset + length), file.end());
    // The records are found by the container's length, so it has to grow by the same amount.
    // Otherwise they would be looked for too early, inside the shifted header.
    std::uint8_t* container = out.data() + ssf::kContainerHeadOffset + 4;
    StoreU32(container, LoadU32(container) + static_cast<std::uint32_t>(length));
    char tag[16];
    std::snprintf(tag, sizeof tag, "%08X", LoadU32(file.data() + offset));
    return DamagedCopy{std::move(out), std::string("chunk ") + tag + " twice"};
}

std::optional<DamagedCopy> IndexOutside(const Bytes& file, std::mt19937& rng) {
    for (const auto& [offset, length] : HeaderChunks(file)) {
        // The pointer's value is the 4 bytes behind tag and length, so a chunk shorter than 12 has
        // none to overwrite.
        if (LoadU32(file.data() + offset) != ssf::kTagIndexPointer || length < 12) continue;
        Bytes out = file;
        // An offset equal to the file's size is already outside, so 0 may be added. This is drawn
        // even when the fixed value below replaces it, which keeps the number of draws the same in
        // both cases.
        const std::size_t beyond = file.size() + Pick(rng, 0, 1 << 24);
        const std::uint32_t value =
            Pick(rng, 0, 3) == 0 ? 0xFFFFFFF0u : static_cast<std::uint32_t>(beyond);
        StoreU32(out.data() + offset + 8, value);
        return DamagedCopy{std::move(out), "index pointer " + std::to_string(value) +
                                               " in a file of " + std::to_string(file.size())};
    }
    return std::nullopt;
}

}  // namespace

// The names become part of GoogleTest parameter names and of kept files' names, so they may hold
// only letters, digits and underscores.
const char* DamageName(Damage kind) {
    switch (kind) {
        case Damage::kCut:
            return "cut";
        case Damage::kFlippedBytes:
            return "flipped_bytes";
        case Damage::kZeroBurst:
            return "zero_burst";
        case Damage::kNoiseBurst:
            return "noise_burst";
        case Damage::kLengthPastEnd:
            return "length_past_end";
        case Damage::kRepeatedChunk:
            return "repeated_chunk";
        case Damage::kIndexOutside:
            return "index_outside";
    }
    return "?";
}

std::optional<DamagedCopy> Damaged(const Bytes& file, Damage kind, std::uint32_t seed) {
    // From 64 bytes on, the places and burst lengths drawn below have valid ranges; a quarter of
    // the smallest file is still 16 bytes.
    if (file.size() < 64) return std::nullopt;
    std::mt19937 rng(seed);
    switch (kind) {
        case Damage::kCut: {
            // Place gives at most the last offset and the lower bound is 1, so the copy is never
            // empty and always at least one byte short.
            const std::size_t at = std::max<std::size_t>(Place(rng, file, 1), 1);
            return DamagedCopy{
                Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(at)),
                "cut at " + std::to_string(at) + " of " + std::to_string(file.size())};
        }
        case Damage::kFlippedBytes: {
            Bytes out = file;
            const std::size_t n = Pick(rng, 1, 64);
            // The right side of ^= is evaluated first since C++17, so the bit is drawn before the
            // place. A place can come up twice, so the number told counts flips, not distinct
            // bytes.
            for (std::size_t i = 0; i < n; ++i)
                out[Place(rng, file, 1)] ^= static_cast<std::uint8_t>(1u << Pick(rng, 0, 7));
            return DamagedCopy{std::move(out), std::to_string(n) + " bytes flipped"};
        }
        case Damage::kZeroBurst:
        case Damage::kNoiseBurst: {
            Bytes out = file;
            // At most a quarter of the file and never over 65536 bytes: 1000 bytes allow a burst
            // of up to 250. Both kinds make the same draws up to here and for the place, so one
            // seed puts zeros and noise over the same stretch.
            const std::size_t length = Pick(rng, 1, std::min<std::size_t>(out.size() / 4, 1 << 16));
            // Passing the burst's length as room keeps its end inside the file.
            const std::size_t at = Place(rng, file, length);
            for (std::size_t i = at; i < at + length; ++i)
                out[i] = kind == Damage::kZeroBurst ? 0 : static_cast<std::uint8_t>(rng());
            return DamagedCopy{std::move(out),
                               std::to_string(length) + " bytes of " +
                                   (kind == Damage::kZeroBurst ? "zeros" : "noise") + " at " +
                                   std::to_string(at)};
        }
        case Damage::kLengthPastEnd:
            return LengthPastEnd(file, rng);
        case Damage::kRepeatedChunk:
            return RepeatedChunk(file, rng);
        case Damage::kIndexOutside:
            return IndexOutside(file, rng);
    }
    return std::nullopt;
}

}  // namespace tarnwell::test
