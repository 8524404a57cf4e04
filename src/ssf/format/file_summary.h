#pragma once
// What `tarnwell-cli info` reports about one backup file: the header values and a walk over its
// records.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "ssf/format/header_chunks.h"

namespace tarnwell::ssf {

struct FileSummary {
    SsfHeader header;
    std::uint32_t dataLength = 0;
    std::uint64_t records = 0;
    std::uint64_t keyFrames = 0;
    std::uint64_t videoRecords = 0;
    std::uint64_t audioRecords = 0;
    std::uint64_t posRecords = 0;
    std::uint64_t otherRecords = 0;
    std::uint32_t firstTime_ms = 0;
    std::uint32_t lastTime_ms = 0;
    // Set when the walk stopped on a record that could not be read whole.
    std::string readError;
};

// False with `error` set when the file cannot be opened or its header is unusable.
bool SummarizeFile(const std::filesystem::path& path, FileSummary& out, std::string& error);

// "YYYY-MM-DD HH:MM:SS" of the file information's start.
std::string StartText(const FileInfoChunk& info);

}  // namespace tarnwell::ssf
