#include "investigation/recorded_time.h"

#include <cstdio>

#include "ssf/format/recording_time.h"

namespace tarnwell::investigation {

std::string RecordedTimeText(std::int64_t start_s, std::uint32_t time_ms) {
    const ssf::CivilTime t = ssf::CivilFromSeconds(start_s + time_ms / 1000);
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d.%03u",
                  static_cast<long long>(t.year), t.month, t.day, t.hour, t.minute, t.second,
                  static_cast<unsigned>(time_ms % 1000));
    return text;
}

std::string RecordedTimeText(const ssf::FileInfoChunk& info, std::uint32_t time_ms) {
    return RecordedTimeText(ssf::RecordingStartSeconds(info), time_ms);
}

}  // namespace tarnwell::investigation
