#pragma once
// The exports as the player's export job and the command line run them: the engine's run with
// its progress, then the hash manifest beside what it wrote: NAME.sha256 (for `sha256sum -c`)
// and NAME.frames.csv, NAME being the first file written without its extension.
//   AVI       the re-encoding export, its frames matched to the pictures of the finished files,
//             and on request the subtitles beside each file (avi_evidence.h);
//   lossless  the recording's own frames in Matroska (lossless_export.h);
//   batch     every channel of a date folder in Matroska, one file per channel, with one
//             manifest for all (batch_plan.h).
// A manifest (or subtitles) that cannot be written makes the outcome kFailed, with the reason
// in `error` and in `manifestError`; the exported files stay and are still listed.
//
// Threads: each run executes on the calling thread (the export's worker); `cancel` may be set
// from any thread; the progress callback runs on the worker. Ownership: nothing is kept.

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "export/avi/export_worker.h"
#include "export/matroska/batch_plan.h"
#include "export/matroska/lossless_export.h"

namespace tarnwell::avi {

// The engine loop an AVI export runs: RunExport, or what a test puts in its place.
using AviEngine = std::function<ExportResult(const ExportRequest&, const std::atomic<bool>& cancel,
                                             const ExportProgressFn&)>;

// Where the manifest of an export whose first file is `file` goes, without its extensions.
std::filesystem::path ManifestBase(const std::filesystem::path& file);

ExportResult RunAviExportWithManifest(const ExportRequest& request, const std::atomic<bool>& cancel,
                                      const ExportProgressFn& progress, bool subtitles = false,
                                      const AviEngine& engine = RunExport);

LosslessResult RunLosslessExportWithManifest(const LosslessRequest& request,
                                             const std::atomic<bool>& cancel,
                                             const ExportProgressFn& progress = {});

// The evidence export asked for as an AVI export is: the request's source and range into its
// target with the extension ".mkv", the sound always included (the real-time and part-size
// options do not apply), told as an AVI export's result.
ExportResult RunEvidenceExportWithManifest(const ExportRequest& request,
                                           const std::atomic<bool>& cancel,
                                           const ExportProgressFn& progress);

struct BatchResult {
    std::vector<std::filesystem::path> outputs;  // the files kept, in channel order
    std::filesystem::path manifestBase;          // set once the manifest is written
    std::string manifestError;                   // why it could not be written
};

// Each channel of `plan` into `folder` (BatchOutputName), one after the other until a cancel;
// `channelDone` hears of each channel's result as it ends (on the calling thread). Then the
// manifest for all the files kept: `folder`/<plan name>.sha256 and .frames.csv.
BatchResult RunBatchExportWithManifest(
    const BatchPlan& plan, const std::filesystem::path& folder,
    const std::optional<std::string>& password, const std::atomic<bool>& cancel,
    const ExportProgressFn& progress,
    const std::function<void(const BatchChannel&, const LosslessResult&)>& channelDone);

}  // namespace tarnwell::avi
