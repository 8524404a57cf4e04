#pragma once
// Recorded time as the investigation commands print it: "YYYY-MM-DD HH:MM:SS.mmm", the
// recorder's own clock at a point of a recording (its start plus a time stamp), carried through
// midnight and month ends.
//
// Plain functions; any thread.

#include <cstdint>
#include <string>

#include "ssf/format/header_chunks.h"

namespace tarnwell::investigation {

// The recording second of the file's start and `time_ms` into it, as text.
std::string RecordedTimeText(std::int64_t start_s, std::uint32_t time_ms);

// The same from a file information chunk.
std::string RecordedTimeText(const ssf::FileInfoChunk& info, std::uint32_t time_ms);

}  // namespace tarnwell::investigation
