#pragma once
// The point-of-sale lines recorded beside the pictures, with their times, and the search over
// them.
//
// Plain functions; any thread. The reader belongs to the caller.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ssf/source/recording_reader.h"

namespace tarnwell::investigation {

struct PosLine {
    std::uint32_t time_ms = 0;
    std::string text;
};

// The text of a POS record's payload: up to its first zero byte, without trailing blanks and
// line ends; other control characters become spaces.
std::string PosText(const std::uint8_t* payload, int size);

// Reads the rest of an opened recording and keeps its POS lines in file order. False when the
// records stopped on a read error (the lines before it are kept).
bool ReadPosLines(ssf::RecordingReader& reader, std::vector<PosLine>& out);

// True when `text` holds `needle`, ASCII letters compared without case; an empty needle matches.
bool ContainsIgnoringCase(std::string_view text, std::string_view needle);

}  // namespace tarnwell::investigation
