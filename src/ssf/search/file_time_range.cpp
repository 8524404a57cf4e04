#include "ssf/search/file_time_range.h"

#include <cstdio>
#include <vector>

#include "ssf/format/backup_file.h"
#include "ssf/format/header_chunks.h"
#include "ssf/format/recording_time.h"
#include "ssf/source/frame_source.h"

namespace tarnwell::ssf {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Days from 1970-01-01 to a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

}  // namespace

std::int64_t WallClockSeconds(int year, int month, int day, int hour, int minute, int second) {
    return DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

std::string WallClockText(std::int64_t seconds) {
    std::int64_t days = seconds / kSecondsPerDay;
    std::int64_t rest = seconds % kSecondsPerDay;
    if (rest < 0) {
        rest += kSecondsPerDay;
        --days;
    }
    std::int64_t year = 0;
    int month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d",
                  static_cast<long long>(year), month, day, static_cast<int>(rest / 3600),
                  static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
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
