#pragma once
// Activity: the bytes of video a backup recorded in each second, from the record heads alone
// (no payload read, nothing decoded), and the seconds that stand out from the quiet level.
//
// A fixed CCTV camera watching a still scene codes tiny predicted frames; anything that moves
// makes them larger. Key frames are large whatever the scene does, so the level counts the
// predicted frames only (every frame for a stream of key frames alone).
//
// The rule: the quiet level is the 25th percentile of the per-second levels of the seconds that
// hold video; a second is active when its level exceeds 1.5 x the quiet level + 512 bytes.
// Active seconds next to each other make one interval.
//
// Plain functions; any thread. Nothing is kept between calls.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnwell::investigation {

// One video record as the heads describe it, in file order.
struct VideoRecordSize {
    std::uint32_t time_ms = 0;
    std::uint32_t size = 0;  // the whole record, head included
    bool keyFrame = false;
};

struct ActivityInterval {
    std::uint32_t start_ms = 0;  // the first active second
    std::uint32_t end_ms = 0;    // the end of the last active second
    std::uint64_t level = 0;     // the largest per-second level inside, in bytes
};

struct RecordSizes {
    std::vector<VideoRecordSize> video;
    // Per second of the recording: bytes of predicted video frames (of all video frames when
    // the stream holds no predicted frame).
    std::vector<std::uint64_t> perSecond;
    std::uint64_t quietLevel = 0;
    bool readError = false;  // the walk stopped on a record head that could not be read
};

// Walks the record heads of `path` from the first record to the end of the data; the video
// stream is `videoStream`. False with the reason when the file or its header cannot be read.
bool ReadRecordSizes(const std::filesystem::path& path, std::uint8_t videoStream, RecordSizes& out,
                     std::string& error);

// The per-second levels from the video records, and the quiet level.
void FillPerSecond(RecordSizes& sizes);

// The active intervals of per-second levels.
std::vector<ActivityInterval> ActiveIntervals(const std::vector<std::uint64_t>& perSecond,
                                              std::uint64_t quietLevel);

// The threshold a second's level must pass.
std::uint64_t ActiveThreshold(std::uint64_t quietLevel);

}  // namespace tarnwell::investigation
