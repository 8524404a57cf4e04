/*
 * Runs an export and then writes a manifest beside the files it produced. The AVI path listens to
 * the records the engine reads and matches them to the written pictures, whereas the lossless and
 * batch paths take their frames from the export's own result. RunEvidenceExportWithManifest wraps
 * the lossless run in the AVI request and result types. An export that produced no file gets no
 * manifest, and one that was cut short gets notes saying why.
 */
#include "export/export_runs.h"

#include <iterator>
#include <set>

#include "export/avi/avi_evidence.h"
#include "export/manifest/frame_manifest.h"
#include "export/source_frame.h"
#include "ssf/format/codec_id.h"
#include "ssf/format/stream_types.h"
#include "ssf/search/file_time_range.h"
#include "ssf/source/recording_reader.h"

namespace tarnwell::exporting {
namespace {

// A manifest that cannot be written turns even a complete export into a failed one; the exported
// files stay listed in the result.
template <typename Result>
void ManifestFailed(Result& result, const std::string& error) {
    result.outcome = ExportOutcome::kFailed;
    result.error = error;
    result.manifestError = error;
}

// How the manifest names the reason an export with this outcome kept less than it was asked for;
// null when it kept all of it.
const char* CutShortReason(ExportOutcome outcome) {
    switch (outcome) {
        case ExportOutcome::kCancelled:
            return "cancelled";
        case ExportOutcome::kPartial:
            return "read error";
        case ExportOutcome::kFailed:
            return "failed";
        case ExportOutcome::kComplete:
        case ExportOutcome::kNothing:
            break;
    }
    return nullptr;
}

// Empty when the outcome gives no reason or no file was written. The request must be the one the
// result came from, as its range goes into the notes.
std::vector<manifest::CutShort> LosslessNotes(const matroska::LosslessRequest& request,
                                              const matroska::LosslessResult& result) {
    const char* reason = CutShortReason(result.outcome);
    if (reason == nullptr || result.file.empty()) return {};
    return manifest::CutShortNotes(reason, result.timeLineStart_s, request.rangeStart_ms,
                                   request.rangeEnd_ms, {result.file}, result.frames);
}

// The frames the file holds only for decoding those of the range (none when the export wrote no
// file).
std::vector<manifest::OutsideRange> DecodingOnlyNotes(const matroska::LosslessRequest& request,
                                                      const matroska::LosslessResult& result) {
    if (result.file.empty()) return {};
    return manifest::OutsideRangeNotes(result.timeLineStart_s, request.rangeStart_ms,
                                       request.rangeEnd_ms, {result.file}, result.frames);
}

}  // namespace

// Drops only the last extension: /v/a.b.avi gives /v/a.b.
std::filesystem::path ManifestBase(const std::filesystem::path& file) {
    return file.parent_path() / file.stem();
}

// A copy of the request takes the opened reader and the added observer, so the caller's request
// stays unchanged.
avi::ExportResult RunAviExportWithManifest(const avi::ExportRequest& request,
                                           const std::atomic<bool>& cancel,
                                           const ExportProgressFn& progress, bool subtitles,
                                           const AviEngine& engine) {
    // The header is read once: here, or by the caller that handed over its reader; the engine
    // reads on from it.
    avi::ExportRequest observed = request;
    std::string error;
    if (!observed.reader) {
        observed.reader = std::make_shared<ssf::RecordingReader>();
        if (!observed.reader->Open(request.source, error)) {
            // The engine tells the same reading fault in its own words.
            return engine(request, cancel, progress);
        }
    }
    // These references point into the reader, which observed keeps alive until the return.
    const ssf::HeaderChunkParser& header = observed.reader->Parser();
    const ssf::FileInfoChunk& fi = header.FileInfo();
    const std::uint16_t family = ssf::CodecFamily(ssf::VideoCodecFromGuid(header.VideoInfo().guid));
    const bool jpeg = family == ssf::kVideoJpeg || family == ssf::kVideoMjpeg;
    const std::int64_t recordingStart_s =
        ssf::WallClockSeconds(fi.year, fi.month, fi.day, fi.hour, fi.minute, fi.second);
    avi::AviEvidence evidence(request.source, RecordingStartOf(fi), recordingStart_s, !jpeg);
    // The caller's own observer is copied and still runs, after the evidence has seen the unit.
    // The evidence is held by reference, so it has to outlive the engine call.
    observed.observe = [&evidence, chained = request.observe](const ssf::RecordUnit& unit) {
        evidence.Observe(unit);
        if (chained) chained(unit);
    };
    avi::ExportResult result = engine(observed, cancel, progress);
    if (result.files.empty()) return result;
    std::vector<std::filesystem::path> srt;
    // The written range is that of the frames matched to the files' pictures.
    const bool matched = evidence.Match(result.files, error);
    std::vector<manifest::CutShort> notes;
    // Notes are built from the matched frames, so a failed match makes none.
    if (const char* reason = CutShortReason(result.outcome); matched && reason != nullptr) {
        notes = manifest::CutShortNotes(reason, recordingStart_s, request.rangeStart_ms,
                                        request.rangeEnd_ms, result.files, evidence.Frames());
    }
    // The order counts: each step runs only if the one before it succeeded, so a later step cannot
    // overwrite the error of an earlier one. Several files share one manifest, named after the
    // first.
    if (!matched ||
        !manifest::WriteManifest(ManifestBase(result.files.front()), result.files, {request.source},
                                 evidence.Frames(), error, {}, notes) ||
        (subtitles && !evidence.WriteSubtitles(srt, error))) {
        ManifestFailed(result, error);
    }
    return result;
}

matroska::LosslessResult RunLosslessExportWithManifest(const matroska::LosslessRequest& request,
                                                       const std::atomic<bool>& cancel,
                                                       const ExportProgressFn& progress) {
    matroska::LosslessResult result = matroska::RunLosslessExport(request, cancel, progress);
    if (result.file.empty()) return result;
    std::string error;
    if (!manifest::WriteManifest(ManifestBase(result.file), {result.file}, result.sources,
                                 result.frames, error, result.sourceHashes,
                                 LosslessNotes(request, result),
                                 DecodingOnlyNotes(request, result))) {
        ManifestFailed(result, error);
    }
    return result;
}

// Takes over only source, target, range and password; a reader or observer set in the request is
// not used. The target's extension becomes .mkv, so callers must take the path from result.files,
// not from request.target.
avi::ExportResult RunEvidenceExportWithManifest(const avi::ExportRequest& request,
                                                const std::atomic<bool>& cancel,
                                                const ExportProgressFn& progress) {
    matroska::LosslessRequest lossless;
    lossless.source = request.source;
    lossless.target = request.target;
    lossless.target.replace_extension(".mkv");
    lossless.rangeStart_ms = request.rangeStart_ms;
    lossless.rangeEnd_ms = request.rangeEnd_ms;
    lossless.password = request.password;
    const matroska::LosslessResult done = RunLosslessExportWithManifest(lossless, cancel, progress);

    avi::ExportResult result;
    result.outcome = done.outcome;
    result.error = done.error;
    result.manifestError = done.manifestError;
    result.videoFrames = done.frames.size();
    result.audioFrames = done.audioBlocks;
    // A negative time is no position: cast, -1 would become 4294967295, so the field keeps its
    // default instead.
    if (done.lastFrame_ms >= 0) result.lastFrame_ms = static_cast<std::uint32_t>(done.lastFrame_ms);
    if (!done.file.empty()) result.files.push_back(done.file);
    return result;
}

// Exports the channels one after another into the folder and writes a single manifest for all of
// them, named after the plan. A channel that fails does not stop the rest. If the manifest fails,
// outputs stays filled and manifestError gives the reason.
BatchResult RunBatchExportWithManifest(
    const matroska::BatchPlan& plan, const std::filesystem::path& folder,
    const std::optional<std::string>& password, const std::atomic<bool>& cancel,
    const ExportProgressFn& progress,
    const std::function<void(const matroska::BatchChannel&, const matroska::LosslessResult&)>&
        channelDone) {
    BatchResult batch;
    std::vector<std::filesystem::path> sources;
    std::set<std::filesystem::path> seen;
    std::vector<manifest::ExportedFrame> frames;
    manifest::KnownHashes known;
    std::vector<manifest::CutShort> notes;
    std::vector<manifest::OutsideRange> decodingOnly;
    for (const matroska::BatchChannel& c : plan.channels) {
        // A cancel during a channel lets that export return first; its file, if any, still enters
        // the manifest, and the loop stops here before the next channel.
        if (cancel.load()) break;
        matroska::LosslessRequest request;
        request.source = c.first;
        request.target = folder / matroska::BatchOutputName(plan, c.channel);
        request.rangeStart_ms = c.rangeStart_ms;
        request.rangeEnd_ms = c.rangeEnd_ms;
        request.password = password;
        matroska::LosslessResult r = matroska::RunLosslessExport(request, cancel, progress);
        // Called for each channel that ran, also one without a file, and before its frames are
        // moved away below.
        if (channelDone) channelDone(c, r);
        if (r.file.empty()) continue;
        // Both sets of notes read r.frames, so they must be made before the move below takes its
        // contents.
        const std::vector<manifest::CutShort> cut = LosslessNotes(request, r);
        notes.insert(notes.end(), cut.begin(), cut.end());
        const std::vector<manifest::OutsideRange> outside = DecodingOnlyNotes(request, r);
        decodingOnly.insert(decodingOnly.end(), outside.begin(), outside.end());
        batch.outputs.push_back(r.file);
        for (const auto& s : r.sources) {
            // Channels can share a recording; the set lets each source in once while the vector
            // keeps the order of first use.
            if (seen.insert(s).second) sources.push_back(s);
        }
        frames.insert(frames.end(), std::make_move_iterator(r.frames.begin()),
                      std::make_move_iterator(r.frames.end()));
        known.insert(r.sourceHashes.begin(), r.sourceHashes.end());
    }
    // Also reached after a cancel, so channels exported by then still get their manifest.
    if (batch.outputs.empty()) return batch;
    const std::filesystem::path base = folder / plan.name;
    std::string error;
    if (manifest::WriteManifest(base, batch.outputs, sources, frames, error, known, notes,
                                decodingOnly)) {
        batch.manifestBase = base;
    } else {
        batch.manifestError = error;
    }
    return batch;
}

}  // namespace tarnwell::exporting
