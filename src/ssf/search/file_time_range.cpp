#include "ssf/search/file_time_range.h"

#include <cstdio>
#include <vector>

#include "ssf/format/backup_file.h"
#include "ssf/format/header_chunks.h"
#include "ssf/format/recording_time.h"
#include "ssf/source/frame_source.h"

namespace tarnwell::ssf {

std::int64_t WallClockSeconds(int year, int month, int day, int hour, int minute, int second) {
    return CivilSeconds(CivilTime{year, month, day, hour, minute, second});
}

std::string WallClockText(std::int64_t seconds) {
    const CivilTime t = CivilFromSeconds(seconds);
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d",
                  static_cast<long long>(t.year), t.month, t.day, t.hour, t.minute, t.second);
    return text;
}

TimeRangeResult ReadFileTimeRange(const std::filesystem::path& path, FileTimeRange& range) {
    range = FileTimeRange{};
    {
        FileFrameSource source;
        if (!source.Open(path)) return TimeRangeResult::kNotOpened;
        const auto& entries = source.Index().Entries();
        if (entries.empty()) return TimeRangeResult::kNoKeyFrames;
        range.first_ms = entries.front().time_ms;
        range.last_ms = entries.back().time_ms;
    }

    // The recording's date and time, from the file itself.
    BackupFile file;
    std::vector<std::uint8_t> header;
    if (!file.Open(path) || file.ReadHeader(header) == 0) return TimeRangeResult::kNoFileInfo;
    const SsfHeader parsed = ParseHeader(header.data(), header.size());
    if (!parsed.fileInfo) return TimeRangeResult::kNoFileInfo;
    const FileInfoChunk& info = *parsed.fileInfo;
    // The same seconds the playback sites give their frames, so the view's time line and the
    // sites agree (a recorder whose clock was never set included).
    range.base_s = RecordingStartSeconds(info);
    // Whole seconds of the positions; carries run into minutes, hours and, past midnight, the
    // next day.
    range.start_s = range.base_s + range.first_ms / 1000;
    range.end_s = range.base_s + range.last_ms / 1000;
    return TimeRangeResult::kRead;
}

}  // namespace tarnwell::ssf
