#pragma once
// What the export commands share: their options, times of day on the command line, the progress
// bar, and Ctrl-C as a cancel.

#include <atomic>
#include <cstdint>
#include <string>

#include "commands.h"
#include "export/avi/export_worker.h"

namespace tarnwell::cli {

// The exit status of an export that kept a file which ends before the range does.
constexpr int kExitPartial = 3;
// The exit status of a cancelled export.
constexpr int kExitCancelled = 130;

// The options of `tarnwell-cli export`, for the AVI and the lossless export.
struct ExportOptions {
    std::string path;  // the backup file, or a folder (lossless only)
    std::string start, end, out;
    bool lossless = false;
    // The AVI export's.
    bool audio = false;
    bool realTime = false;
    bool subtitles = false;
    std::uint64_t partLimit_bytes = 0;  // 0: the writer's own limit
    // The lossless export's.
    std::string password;
    bool havePassword = false;
    int hour = -1;
};

// False on a usage error: an unknown option, an option of the other kind of export, a missing
// or malformed value, one of --start and --end without the other, no path or no -o.
bool ParseExportOptions(const Args& args, ExportOptions& options);

// "HH:MM:SS" as seconds since midnight.
bool ParseTimeOfDay(const std::string& text, std::uint32_t& seconds);

// The options' --start and --end as a range of the recording that starts at `recording_s` (a
// time of day): false with the reason on stderr when it is not one.
bool RangeInRecording(const ExportOptions& options, std::uint32_t recording_s,
                      std::uint32_t& rangeStart_ms, std::uint32_t& rangeEnd_ms);

// The exit status for an export's outcome.
int ExitStatusOf(avi::ExportOutcome outcome);

// export --lossless: the recording's own frames in Matroska (ExportCommand hands over), and
// its usage text (status 2).
int LosslessExport(const ExportOptions& options);
int LosslessUsage();

// Draws the progress bar on stderr, over itself.
void DrawBar(const avi::ExportProgress& p);

// Makes SIGINT and SIGTERM set the returned flag.
std::atomic<bool>& InterruptFlag();

}  // namespace tarnwell::cli
