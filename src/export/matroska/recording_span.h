#pragma once
// The backup files a time range of one channel covers: the file the range is given in, then,
// while the range goes on past it, the channel's next files in the same folder, taken in the
// order the player moves on to them (the channel's files listed and sorted as the backup search
// lists them). Each file has its own recording start; a file's times are placed on one time line
// that counts from the first file's start.
//
// Plain functions; any thread.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "export/avi/avi_frame.h"
#include "ssf/format/guid.h"

namespace tarnwell::avi {

struct SpanFile {
    std::filesystem::path path;
    AviDateTime recordingStart;  // as the file information gives it
    std::int64_t start_s = 0;    // wall clock, whole seconds since 1970 (local, as recorded)
    std::int64_t offset_ms = 0;  // its start on the span's time line
    ssf::Guid videoGuid;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::string title;  // as shown
    int channel = 0;    // as shown: from 1
};

struct RecordingSpan {
    std::vector<SpanFile> files;
    // Why the span stops before the range does, when a next file was left out (a file whose
    // header cannot be read, or whose video is coded differently); empty otherwise.
    std::string stopReason;
    std::int64_t stopAt_ms = -1;  // where that file would have begun on the time line
};

// The channel's files after `file` in its folder, in order; none when the file's name does not
// follow the backup naming rule.
std::vector<std::filesystem::path> NextChannelFiles(const std::filesystem::path& file);

// Reads the recording start and video description of one file. False with the reason.
bool ReadSpanFile(const std::filesystem::path& path, SpanFile& out, std::string& error);

// The files for a range ending at `rangeEnd_ms` on the first file's time line: `first`, then,
// when `followNext`, every next file that begins by the end of the range and carries video coded
// like the first file's. False with the reason when `first` itself cannot be read.
bool PlanRecordingSpan(const std::filesystem::path& first, std::int64_t rangeEnd_ms,
                       bool followNext, RecordingSpan& span, std::string& error);

}  // namespace tarnwell::avi
