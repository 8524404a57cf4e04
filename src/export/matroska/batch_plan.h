#pragma once
// What a batch export of a date folder takes from each channel: the channel's first backup file
// and the range on its time line, for one hour of the day or for everything in the folder. The
// export goes on in the channel's next files (recording_span.h) from there.
//
// Plain functions; any thread.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnwell::avi {

struct BatchChannel {
    int channel = 0;  // as in the file names, from 0
    std::filesystem::path first;
    std::uint32_t rangeStart_ms = 0;  // on the first file's time line
    std::uint32_t rangeEnd_ms = 0;    // inclusive
};

struct BatchPlan {
    std::string name;  // "YYYYMMDD", or "YYYYMMDD_HH" for one hour: the outputs' common stem
    std::vector<BatchChannel> channels;
};

// `hour` 0..23, or -1 for the whole folder. Channels without a backup file in the hour are left
// out. False with the reason when the folder holds no backup file at all.
bool PlanBatch(const std::filesystem::path& folder, int hour, BatchPlan& plan, std::string& error);

// The output file of a channel: "<name>_CH<nn>.mkv", nn the channel as shown (from 1).
std::filesystem::path BatchOutputName(const BatchPlan& plan, int channel);

}  // namespace tarnwell::avi
