#pragma once
// The investigation index as bytes, for the user's cache: versioned, checksummed, and carrying
// the identity of the backup it was built from (path, size, modification time), so that a
// damaged, cut short, foreign or stale file is recognised and never trusted.
//
// Layout (integers little-endian): "TWINDEX" and a zero byte; u32 format version; u32 zero; u64
// payload length; 64 hex digits of the payload's SHA-256; the payload: the identity (u32 length
// and the path's bytes, i64 size, i64 modification time in nanoseconds), the index's values,
// the per-second levels, the POS lines (u32 time, u32 length, text) and the motion pictures
// (u32 time, u8 count, then count pairs of u8 cell and u8 value; a count of 0, then all 256
// values).
//
// Plain functions; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "investigation/file_index.h"

namespace tarnwell::investigation {

constexpr std::uint32_t kIndexFormatVersion = 1;

struct BackupIdentity {
    std::string path;  // absolute
    std::int64_t size = 0;
    std::int64_t mtime_ns = 0;

    bool operator==(const BackupIdentity&) const = default;
};

std::vector<std::uint8_t> SerializeIndex(const BackupIdentity& identity, const FileIndex& index);

// False for anything but an intact file of this format version; then nothing is set.
bool DeserializeIndex(const std::vector<std::uint8_t>& bytes, BackupIdentity& identity,
                      FileIndex& index);

}  // namespace tarnwell::investigation
