#pragma once
// Reading one record's fixed head straight from a file, for the walks that hop from record to
// record by their lengths (the key-frame scan, the index build, the search for the real end).
//
// Plain function over a caller-owned file; the caller's thread.

#include <cstddef>
#include <cstdint>

#include "ssf/format/posix_file.h"
#include "ssf/format/record_head.h"

namespace tarnwell::ssf {

// Bytes a walk reads at each record: the wide layout's fixed head, whatever the version.
constexpr std::size_t kWalkHeadSize = 9;

// Moves `file` to `offset` and reads the fixed head of the record there. False when fewer than
// kWalkHeadSize bytes are left, even where a narrow head would fit: a walk ends there.
bool ReadRecordHeadAt(PosixFile& file, std::int64_t offset, int version, RecordHead& out);

}  // namespace tarnwell::ssf
