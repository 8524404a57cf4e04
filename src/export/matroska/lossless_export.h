#pragma once
// The lossless export: a time range of one channel as a Matroska file that holds the
// recording's own coded frames (H.264, MPEG-4 Part 2 or motion JPEG), deciphered where the
// recorder enciphered them and with their parts joined, but never decoded or re-encoded. It
// begins at the key frame at or before the range's start and keeps every frame at its recorded
// time: gaps stay gaps. Beside the video: the sound decoded to 16-bit PCM as the player decodes
// it, a subtitle track with the clock the AVI export draws into its pictures (a cue per second
// with pictures), and one with the point-of-sale lines as the player shows them. A range that
// goes on past the file continues in the channel's next files (see recording_span.h).
//
// Time stamps in the file are the recorded times: milliseconds from the first file's recording
// start, which the file's tags carry with the channel, title and source file names.
//
// Every exported frame is listed with its SHA-256 (see frame_manifest.h), and the backup files
// are hashed whole while the export runs; the caller writes the manifest.
//
// Threads: RunLosslessExport runs on the calling thread (the export's worker), writes the file
// on a thread of its own (queued_output.h) and hashes on threads of its own (the frames, on two;
// the backup files); `cancel` may be set from any thread and is
// checked before every record; the progress callback runs on the calling thread.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/export_progress.h"
#include "export/manifest/frame_manifest.h"
#include "export/matroska/recording_span.h"
#include "ssf/source/recording_reader.h"

namespace tarnwell::matroska {

// The titles of the subtitle tracks, in track order.
extern const char* const kClockTrackTitle;  // "Date and time"
extern const char* const kPosTrackTitle;    // "POS"

struct LosslessRequest {
    std::filesystem::path source;         // the backup file the range is given in
    std::filesystem::path target;         // the Matroska file, written as named
    std::uint32_t rangeStart_ms = 0;      // on the source's time line
    std::uint32_t rangeEnd_ms = 0;        // inclusive
    bool followNextFiles = true;          // go on in the channel's next files
    std::optional<std::string> password;  // for recordings that ask for one
    // A reader the caller already opened on `source`, its header read: the export plans from
    // that header and copies the source's frames through it (it hands over what it read for
    // the source's hash). Null: the export opens the file itself. Used by one thread at a time.
    std::shared_ptr<ssf::RecordingReader> sourceReader;
};

struct LosslessResult {
    // kComplete; kCancelled and kPartial keep the file, finished, with what was written;
    // kFailed removes it; kNothing writes none.
    exporting::ExportOutcome outcome = exporting::ExportOutcome::kNothing;
    std::string error;
    std::filesystem::path file;                   // the file written, when one was kept
    std::vector<std::filesystem::path> sources;   // the backup files read for it
    std::vector<manifest::ExportedFrame> frames;  // every video frame written, in stored order
    std::uint64_t audioBlocks = 0;
    std::uint64_t subtitleCues = 0;
    std::int64_t firstFrame_ms = -1;  // the first and last video time written, on the time line
    std::int64_t lastFrame_ms = -1;
    // Where that time line starts: the first file's recording start (whole seconds since 1970,
    // local, as recorded); 0 until the file's header has been read.
    std::int64_t timeLineStart_s = 0;
    // The SHA-256 of the backup files read, worked out while the export ran (for the manifest).
    manifest::KnownHashes sourceHashes;
    // As ExportResult::manifestError (export_runs.h).
    std::string manifestError;
};

LosslessResult RunLosslessExport(const LosslessRequest& request, const std::atomic<bool>& cancel,
                                 const exporting::ExportProgressFn& progress = {});

}  // namespace tarnwell::matroska
