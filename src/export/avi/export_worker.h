#pragma once
// The export's worker loop: reads a channel's backup file from the start of a time range,
// hands every video frame (and, when asked, every audio frame) inside the range to the export
// object, and finishes the AVI file, also after a cancel.
//
// Threads: Run executes on the calling thread (the export's worker thread); `cancel` may be set
// from any thread and is checked before every record. The progress callback runs on the worker.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "export/avi/avi_writer.h"
#include "ssf/source/recording_reader.h"

namespace tarnwell::avi {

struct ExportRequest {
    std::filesystem::path source;
    std::filesystem::path target;     // as a save dialog names it; the last extension is replaced
    std::uint32_t rangeStart_ms = 0;  // from the recording start
    std::uint32_t rangeEnd_ms = 0;    // inclusive
    bool includeAudio = false;
    bool realTime = false;
    // No AVI file grows past this; the export goes on in <name>_2.avi, <name>_3.avi, ...
    std::uint64_t partLimit_bytes = kMaxAviPartBytes;
    // Sees every video frame handed on to the AVI file and every point-of-sale record inside
    // the range, as read, on the worker: the manifest and the subtitles are made from them.
    std::function<void(const ssf::RecordUnit& unit)> observe;
    // The password the player opened a protected recording with. The evidence export checks it
    // as the player does; the AVI export reads the records it is given.
    std::optional<std::string> password;
};

enum class ExportOutcome {
    kComplete,
    kCancelled,  // the files hold what was written until then
    kPartial,    // the recording could not be read past `lastFrame_ms`: the files hold the range
                 // up to there and `error` says so (a warning, not a completion)
    kFailed,     // the file being written, if any, was dropped; `error` says why (parts completed
                 // before it stay in `files`)
    kNothing,    // no key frame inside the range: no file
};

struct ExportResult {
    ExportOutcome outcome = ExportOutcome::kNothing;
    std::string error;
    std::vector<std::filesystem::path> files;  // the AVI files written, in order
    std::uint64_t videoFrames = 0;             // handed on to be written
    std::uint64_t audioFrames = 0;
    std::uint32_t lastFrame_ms = 0;  // time of the last video frame handed on
    // Set, with the outcome kFailed, when the export's files stay but the hash manifest beside
    // them could not be written (export_runs.h): the reason.
    std::string manifestError;
};

struct ExportProgress {
    std::uint32_t rangeStart_ms = 0;
    std::uint32_t rangeEnd_ms = 0;
    std::uint32_t position_ms = 0;
    const char* status = "";  // "" or "Water Marking..."
    std::uint32_t part = 1;   // the file being written, from 1
};

using ExportProgressFn = std::function<void(const ExportProgress&)>;

ExportResult RunExport(const ExportRequest& request, const std::atomic<bool>& cancel,
                       const ExportProgressFn& progress = {});

// A range of whole seconds given as times of day within a recording that starts at
// `recordingStart_s` (seconds since midnight): start and end in ms from the recording start,
// the end second included. Times earlier than the recording's start, and an end earlier than
// the start, belong to the next day (a recording that runs past midnight). False for times that
// are not times of day.
bool RangeFromTimesOfDay(std::uint32_t recordingStart_s, std::uint32_t start_s, std::uint32_t end_s,
                         std::uint32_t& rangeStart_ms, std::uint32_t& rangeEnd_ms);

}  // namespace tarnwell::avi
