/*
 * Wraps the two export engines so that the files they leave get a hash manifest. Both functions
 * have the same signature, which lets the job run either on its worker. The AVI path collects its
 * evidence by watching records pass during the export, while the evidence path takes frames and
 * source hashes from the finished result. A manifest that cannot be written turns the outcome into
 * a failure.
 */
#include "app/dialogs/export_progress/export_runs.h"

#include <QCoreApplication>

#include "export/avi_evidence.h"
#include "export/frame_manifest.h"
#include "export/lossless_export.h"
#include "export/recording_span.h"
#include "ssf/format/codec_id.h"
#include "ssf/format/stream_types.h"

namespace tarnwell::app {
namespace {

// /out/cam.avi gives /out/cam. An export split into several files has one manifest, named after
// the first.
std::filesystem::path ManifestBase(const std::filesystem::path& file) {
    return file.parent_path() / file.stem();
}

// The export's files stay; the result says why the manifest is missing, in the user's language
// (the reason itself is the system's).
void ManifestFailed(avi::ExportResult& result, const std::string& error) {
    // Replaces whatever outcome the engine gave, a partial or cancelled one included.
    result.outcome = avi::ExportOutcome::kFailed;
    result.error = QCoreApplication::translate("app", "The hash manifest could not be written: %1")
                       .arg(QString::fromStdString(error))
                       .toStdString();
}

}  // namespace

avi::ExportResult RunAviWithManifest(const avi::ExportRequest& request,
                                     const std::atomic<bool>& cancel,
                                     const avi::ExportProgressFn& progress,
                                     const AviEngine& engine) {
    avi::SpanFile head;
    std::string error;
    if (!avi::ReadSpanFile(request.source, head, error)) {
        // The engine tells the same reading fault in its own words.
        return engine(request, cancel, progress);
    }
    const std::uint16_t family = ssf::CodecFamily(ssf::VideoCodecFromGuid(head.videoGuid));
    const bool jpeg = family == ssf::kVideoJpeg || family == ssf::kVideoMjpeg;
    avi::AviEvidence evidence(request.source, head.recordingStart, head.start_s, !jpeg);
    avi::ExportRequest observed = request;
    // The observer holds a reference to the local evidence, so the engine must not call it after
    // returning. An observer already in the request is kept and called second.
    observed.observe = [&evidence, chained = request.observe](const avi::RecordUnit& unit) {
        evidence.Observe(unit);
        if (chained) chained(unit);
    };
    avi::ExportResult result = engine(observed, cancel, progress);
    // Without a file there is nothing to hash, and the engine's outcome goes back as it is.
    if (result.files.empty()) return result;
    // The manifest is written only if the observed records could be matched to the files;
    // whichever step fails leaves its reason in `error`.
    if (!evidence.Match(result.files, error) ||
        !avi::WriteManifest(ManifestBase(result.files.front()), result.files, {request.source},
                            evidence.Frames(), error)) {
        ManifestFailed(result, error);
    }
    return result;
}

avi::ExportResult RunEvidenceWithManifest(const avi::ExportRequest& request,
                                          const std::atomic<bool>& cancel,
                                          const avi::ExportProgressFn& progress) {
    avi::LosslessRequest lossless;
    lossless.source = request.source;
    lossless.target = request.target;
    // Has no effect on a target that already ends in .mkv; clip.avi would become clip.mkv.
    lossless.target.replace_extension(".mkv");
    lossless.rangeStart_ms = request.rangeStart_ms;
    lossless.rangeEnd_ms = request.rangeEnd_ms;
    lossless.password = request.password;
    const avi::LosslessResult done = avi::RunLosslessExport(lossless, cancel, progress);

    avi::ExportResult result;
    result.outcome = done.outcome;
    result.error = done.error;
    result.videoFrames = done.frames.size();
    result.audioFrames = done.audioBlocks;
    // A negative value means no last frame, so the field keeps its default instead of becoming a
    // huge unsigned number.
    if (done.lastFrame_ms >= 0) result.lastFrame_ms = static_cast<std::uint32_t>(done.lastFrame_ms);
    // Outcome and error are already copied, so a run that left no file still reports its reason.
    if (done.file.empty()) return result;
    result.files.push_back(done.file);
    std::string error;
    if (!avi::WriteManifest(ManifestBase(done.file), {done.file}, done.sources, done.frames, error,
                            done.sourceHashes)) {
        ManifestFailed(result, error);
    }
    return result;
}

}  // namespace tarnwell::app
