/*
 * Turns a date folder into one start file and millisecond range per channel. PlanBatch lists and
 * parses each channel's files, takes the day from the first channel that has a readable one, and
 * measures the hour against that day for the channels after it. BatchOutputName then builds file
 * names on the stem PlanBatch left in the plan.
 */
#include "export/matroska/batch_plan.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "export/matroska/recording_span.h"
#include "ssf/search/backup_search.h"
#include "ssf/search/file_time_range.h"

namespace tarnwell::avi {
namespace {

constexpr std::int64_t kHour_s = 3600;
constexpr std::int64_t kDay_s = 86400;

// Negative values become 0 and values above 4294967295 ms, about 49.7 days, stay at that limit
// instead of wrapping.
std::uint32_t ClampMs(std::int64_t ms) {
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(ms, 0, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

bool PlanBatch(const std::filesystem::path& folder, int hour, BatchPlan& plan, std::string& error) {
    plan = {};
    std::int64_t day_s = -1;
    for (int channel = 0; channel < ssf::kSearchChannels; ++channel) {
        std::vector<std::string> names;
        ssf::BackupSearch::ListChannelFiles(folder, channel, names);
        std::vector<SpanFile> files;
        for (const std::string& n : names) {
            SpanFile f;
            std::string why;
            if (ReadSpanFile(n, f, why)) files.push_back(std::move(f));
        }
        if (files.empty()) continue;
        if (day_s < 0) {
            const AviDateTime& d = files.front().recordingStart;
            day_s = ssf::WallClockSeconds(d.year, d.month, d.day, 0, 0, 0);
            char name[16];
            // The remainders cap the digits at 4, 2 and 2, so the text always fits the buffer.
            std::snprintf(name, sizeof name, "%04u%02u%02u", unsigned{d.year} % 10000u,
                          unsigned{d.month} % 100u, unsigned{d.day} % 100u);
            plan.name = name;
        }
        BatchChannel c;
        c.channel = channel;
        if (hour < 0) {
            c.first = files.front().path;
            c.rangeStart_ms = 0;
            // Everything: past the last file's start by more than any file runs.
            c.rangeEnd_ms = ClampMs((files.back().start_s - files.front().start_s + kDay_s) * 1000);
        } else {
            const std::int64_t from_s = day_s + hour * kHour_s;
            const std::int64_t to_s = from_s + kHour_s;  // exclusive
            // The last file that starts by the hour's start and can still run into it, else
            // the first that starts inside the hour.
            const SpanFile* first = nullptr;
            for (const SpanFile& f : files) {
                // Later matches replace earlier ones. For hour 9, a start at 08:00:01 qualifies
                // but 08:00:00 does not, as its hour is over by 09:00.
                if (f.start_s <= from_s && f.start_s + kHour_s > from_s) first = &f;
            }
            if (first == nullptr) {
                for (const SpanFile& f : files) {
                    if (f.start_s > from_s && f.start_s < to_s) {
                        first = &f;
                        break;
                    }
                }
            }
            if (first == nullptr) continue;
            c.first = first->path;
            // A file starting at 09:20 for hour 9 gives -1200 s, clamped to 0; the end is then
            // 2400 s less 1 ms, 2399999.
            c.rangeStart_ms = ClampMs((from_s - first->start_s) * 1000);
            c.rangeEnd_ms = ClampMs((to_s - first->start_s) * 1000 - 1);
        }
        plan.channels.push_back(std::move(c));
    }
    // A set day means files were found, so an hour without recordings still returns true, with no
    // channels.
    if (plan.channels.empty() && day_s < 0) {
        error = "no backup files in " + folder.string();
        return false;
    }
    if (hour >= 0) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "_%02d", hour);
        plan.name += suffix;
    }
    return true;
}

std::filesystem::path BatchOutputName(const BatchPlan& plan, int channel) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_CH%02d.mkv", channel + 1);
    return plan.name + suffix;
}

}  // namespace tarnwell::avi
