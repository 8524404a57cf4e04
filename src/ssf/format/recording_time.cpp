/*
 * Converts between calendar dates and seconds since 1970 with integer arithmetic, and applies the
 * rules for unusable and unset recorder clocks on top. Both directions count in eras of 400 years,
 * which are 146097 days each.
 */
#include "ssf/format/recording_time.h"

#include "ssf/format/header_chunks.h"

namespace tarnwell::ssf {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr int kUnsetClockHour = 9;
constexpr int kFirstUsableYear = 1900;

// Days from 1970-01-01 to a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // January and February count towards the year before, so a leap day comes last in its year.
    // For 1970-01-01 this gives year 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080
    // - 719468 is day 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

}  // namespace

std::int64_t CivilSeconds(const CivilTime& t) {
    return DaysFromCivil(t.year, t.month, t.day) * kSecondsPerDay + t.hour * 3600 + t.minute * 60 +
           t.second;
}

CivilTime CivilFromSeconds(std::int64_t seconds) {
    std::int64_t z = seconds / kSecondsPerDay;
    std::int64_t rest = seconds % kSecondsPerDay;
    // Division rounds towards zero, so negative times need a step back: -1 becomes day -1 with
    // 86399 seconds left, 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += kSecondsPerDay;
        --z;
    }
    CivilTime t;
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = yoe + era * 400 + (t.month <= 2);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

std::int64_t RecordingSeconds(const CivilTime& t) {
    if (t.year < kFirstUsableYear) return 0;
    CivilTime adjusted = t;
    // Midnight of this day gives 32400, not the 0 that means no usable time.
    if (t.year == 1970 && t.month == 1 && t.day == 1 && t.hour < kUnsetClockHour) {
        adjusted.hour = kUnsetClockHour;
    }
    return CivilSeconds(adjusted);
}

std::int64_t RecordingStartSeconds(const FileInfoChunk& info) {
    return RecordingSeconds(
        CivilTime{info.year, info.month, info.day, info.hour, info.minute, info.second});
}

std::int64_t FrameSeconds(std::int64_t start_s, std::uint32_t position_ms) {
    if (start_s == 0) return 0;
    // Part seconds are dropped: 1999 ms adds 1.
    return start_s + position_ms / 1000;
}

}  // namespace tarnwell::ssf
