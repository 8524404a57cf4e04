#pragma once
// How an export ends and how far it has come: shared by the AVI and the lossless export, and
// by the runs that call them.
//
// Plain values; any thread. The progress callback runs on the export's worker thread.

#include <cstdint>
#include <functional>

namespace tarnwell::exporting {

enum class ExportOutcome {
    kComplete,
    kCancelled,  // the files hold what was written until then
    kPartial,    // the recording could not be read past `lastFrame_ms`: the files hold the range
                 // up to there and `error` says so (a warning, not a completion)
    kFailed,     // the file being written, if any, was dropped; `error` says why (parts completed
                 // before it stay in `files`)
    kNothing,    // no key frame inside the range: no file
};

struct ExportProgress {
    std::uint32_t rangeStart_ms = 0;
    std::uint32_t rangeEnd_ms = 0;
    std::uint32_t position_ms = 0;
    const char* status = "";  // "" or "Water Marking..."
    std::uint32_t part = 1;   // the file being written, from 1
};

using ExportProgressFn = std::function<void(const ExportProgress&)>;

}  // namespace tarnwell::exporting
