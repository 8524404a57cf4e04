#include "export/export_runs.h"

#include <iterator>
#include <set>

#include "export/avi/avi_evidence.h"
#include "export/manifest/frame_manifest.h"
#include "export/matroska/recording_span.h"
#include "ssf/format/codec_id.h"
#include "ssf/format/stream_types.h"

namespace tarnwell::avi {
namespace {

template <typename Result>
void ManifestFailed(Result& result, const std::string& error) {
    result.outcome = ExportOutcome::kFailed;
    result.error = error;
    result.manifestError = error;
}

}  // namespace

std::filesystem::path ManifestBase(const std::filesystem::path& file) {
    return file.parent_path() / file.stem();
}

ExportResult RunAviExportWithManifest(const ExportRequest& request, const std::atomic<bool>& cancel,
                                      const ExportProgressFn& progress, bool subtitles,
                                      const AviEngine& engine) {
    SpanFile head;
    std::string error;
    if (!ReadSpanFile(request.source, head, error)) {
        // The engine tells the same reading fault in its own words.
        return engine(request, cancel, progress);
    }
    const std::uint16_t family = ssf::CodecFamily(ssf::VideoCodecFromGuid(head.videoGuid));
    const bool jpeg = family == ssf::kVideoJpeg || family == ssf::kVideoMjpeg;
    AviEvidence evidence(request.source, head.recordingStart, head.start_s, !jpeg);
    ExportRequest observed = request;
    observed.observe = [&evidence, chained = request.observe](const ssf::RecordUnit& unit) {
        evidence.Observe(unit);
        if (chained) chained(unit);
    };
    ExportResult result = engine(observed, cancel, progress);
    if (result.files.empty()) return result;
    std::vector<std::filesystem::path> srt;
    if (!evidence.Match(result.files, error) ||
        !WriteManifest(ManifestBase(result.files.front()), result.files, {request.source},
                       evidence.Frames(), error) ||
        (subtitles && !evidence.WriteSubtitles(srt, error))) {
        ManifestFailed(result, error);
    }
    return result;
}

LosslessResult RunLosslessExportWithManifest(const LosslessRequest& request,
                                             const std::atomic<bool>& cancel,
                                             const ExportProgressFn& progress) {
    LosslessResult result = RunLosslessExport(request, cancel, progress);
    if (result.file.empty()) return result;
    std::string error;
    if (!WriteManifest(ManifestBase(result.file), {result.file}, result.sources, result.frames,
                       error, result.sourceHashes)) {
        ManifestFailed(result, error);
    }
    return result;
}

ExportResult RunEvidenceExportWithManifest(const ExportRequest& request,
                                           const std::atomic<bool>& cancel,
                                           const ExportProgressFn& progress) {
    LosslessRequest lossless;
    lossless.source = request.source;
    lossless.target = request.target;
    lossless.target.replace_extension(".mkv");
    lossless.rangeStart_ms = request.rangeStart_ms;
    lossless.rangeEnd_ms = request.rangeEnd_ms;
    lossless.password = request.password;
    const LosslessResult done = RunLosslessExportWithManifest(lossless, cancel, progress);

    ExportResult result;
    result.outcome = done.outcome;
    result.error = done.error;
    result.manifestError = done.manifestError;
    result.videoFrames = done.frames.size();
    result.audioFrames = done.audioBlocks;
    if (done.lastFrame_ms >= 0) result.lastFrame_ms = static_cast<std::uint32_t>(done.lastFrame_ms);
    if (!done.file.empty()) result.files.push_back(done.file);
    return result;
}

BatchResult RunBatchExportWithManifest(
    const BatchPlan& plan, const std::filesystem::path& folder,
    const std::optional<std::string>& password, const std::atomic<bool>& cancel,
    const ExportProgressFn& progress,
    const std::function<void(const BatchChannel&, const LosslessResult&)>& channelDone) {
    BatchResult batch;
    std::vector<std::filesystem::path> sources;
    std::set<std::filesystem::path> seen;
    std::vector<ExportedFrame> frames;
    KnownHashes known;
    for (const BatchChannel& c : plan.channels) {
        if (cancel.load()) break;
        LosslessRequest request;
        request.source = c.first;
        request.target = folder / BatchOutputName(plan, c.channel);
        request.rangeStart_ms = c.rangeStart_ms;
        request.rangeEnd_ms = c.rangeEnd_ms;
        request.password = password;
        LosslessResult r = RunLosslessExport(request, cancel, progress);
        if (channelDone) channelDone(c, r);
        if (r.file.empty()) continue;
        batch.outputs.push_back(r.file);
        for (const auto& s : r.sources) {
            if (seen.insert(s).second) sources.push_back(s);
        }
        frames.insert(frames.end(), std::make_move_iterator(r.frames.begin()),
                      std::make_move_iterator(r.frames.end()));
        known.insert(r.sourceHashes.begin(), r.sourceHashes.end());
    }
    if (batch.outputs.empty()) return batch;
    const std::filesystem::path base = folder / plan.name;
    std::string error;
    if (WriteManifest(base, batch.outputs, sources, frames, error, known)) {
        batch.manifestBase = base;
    } else {
        batch.manifestError = error;
    }
    return batch;
}

}  // namespace tarnwell::avi
