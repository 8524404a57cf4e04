#pragma once
// What the main view reads from a backup before it opens it: the wall-clock span it covers,
// from its first to its last key frame.
//
// Plain functions; each opens its own file source and file, so any thread may call them.

#include <cstdint>
#include <filesystem>
#include <string>

namespace tarnwell::ssf {

// Wall-clock times are whole seconds since 1970-01-01 00:00:00 in local time, with no zone
// arithmetic: the recorder's clock is taken as it was written.
std::int64_t WallClockSeconds(int year, int month, int day, int hour, int minute, int second);
// "YYYY-MM-DD HH:MM:SS"
std::string WallClockText(std::int64_t seconds);

struct FileTimeRange {
    std::int64_t base_s = 0;     // the recording's start date and time (file information)
    std::int64_t start_s = 0;    // base + the first key frame's position
    std::int64_t end_s = 0;      // base + the last key frame's position
    std::uint32_t first_ms = 0;  // first key frame's time stamp
    std::uint32_t last_ms = 0;   // last key frame's time stamp
};

// Why there is no range; no text goes with it, the view just leaves the file out.
enum class [[nodiscard]] TimeRangeResult{
    kRead,
    kNotOpened,    // a file source cannot open the file
    kNoKeyFrames,  // the file's index holds no key frame
    kNoFileInfo,   // the header carries no readable file information
};

// Fills `range` (emptied first) from the file. Opening may build and save the companion .inx
// index, as any open by a file source does.
TimeRangeResult ReadFileTimeRange(const std::filesystem::path& path, FileTimeRange& range);

}  // namespace tarnwell::ssf
