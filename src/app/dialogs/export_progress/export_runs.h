#pragma once
// What the export job runs on its worker for each kind of export the user may choose, each
// leaving beside its output the same hash manifest as the command-line export: NAME.sha256 (for
// `sha256sum -c`) and NAME.frames.csv, where NAME is the target without its extension.
//   AVI       the engine's re-encoding export (or a stand-in the tests give), its frames matched
//             to the pictures of the finished files;
//   evidence  the recording's own frames in Matroska, never decoded or re-encoded.
// Either way the result is told as an AVI export's result is: the outcome, the reason and the
// files written. A manifest that cannot be written turns the outcome into a failure that names
// the reason; the exported files stay.
//
// Threads: run on the export's worker; `cancel` may be set from any thread; the progress
// callback runs on the worker.

#include <atomic>
#include <functional>

#include "export/export_worker.h"

namespace tarnwell::app {

// The kinds of export the range dialog offers.
enum class ExportFormat {
    kAvi,       // re-encoded MPEG-4 with the clock drawn in and a watermark
    kEvidence,  // the original pictures in Matroska, with the time and POS as subtitles
};

// The engine loop an AVI export runs (avi::RunExport unless a test puts another in).
using AviEngine = std::function<avi::ExportResult(
    const avi::ExportRequest&, const std::atomic<bool>& cancel, const avi::ExportProgressFn&)>;

avi::ExportResult RunAviWithManifest(const avi::ExportRequest& request,
                                     const std::atomic<bool>& cancel,
                                     const avi::ExportProgressFn& progress,
                                     const AviEngine& engine);

// The evidence export of the request's source and range into the request's target (which gets
// ".mkv"). Audio is always included; the real-time and part-size options do not apply.
avi::ExportResult RunEvidenceWithManifest(const avi::ExportRequest& request,
                                          const std::atomic<bool>& cancel,
                                          const avi::ExportProgressFn& progress);

}  // namespace tarnwell::app
