#pragma once
// What the export job runs on its worker for each kind of export the user may choose: the
// engine's runs with their manifests (export/export_runs.h), a manifest failure told in the
// user's language.
//   AVI       the engine's re-encoding export (or a stand-in the tests give), its frames matched
//             to the pictures of the finished files;
//   evidence  the recording's own frames in Matroska, never decoded or re-encoded.
// Either way the result is told as an AVI export's result is: the outcome, the reason and the
// files written.
//
// Threads: run on the export's worker; `cancel` may be set from any thread; the progress
// callback runs on the worker.

#include <atomic>

#include "export/avi/export_worker.h"
#include "export/export_runs.h"

namespace tarnwell::app {

// The kinds of export the range dialog offers.
enum class ExportFormat {
    kAvi,       // re-encoded MPEG-4 with the clock drawn in and a watermark
    kEvidence,  // the original pictures in Matroska, with the time and POS as subtitles
};

// The engine loop an AVI export runs (avi::RunExport unless a test puts another in).
using AviEngine = avi::AviEngine;

avi::ExportResult RunAviWithManifest(const avi::ExportRequest& request,
                                     const std::atomic<bool>& cancel,
                                     const avi::ExportProgressFn& progress,
                                     const AviEngine& engine);

avi::ExportResult RunEvidenceWithManifest(const avi::ExportRequest& request,
                                          const std::atomic<bool>& cancel,
                                          const avi::ExportProgressFn& progress);

}  // namespace tarnwell::app
