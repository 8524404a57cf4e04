// tarnwell-cli export FILE --start HH:MM:SS --end HH:MM:SS --lossless [--password TEXT]
//                    -o OUT.mkv
// tarnwell-cli export FOLDER --lossless [--hour HH] [--password TEXT] -o OUTDIR
//   The recording's own frames in Matroska, with the manifest OUT.sha256 and OUT.frames.csv
//   beside it; a date folder exports every channel into OUTDIR, one file per channel, with one
//   manifest for all.
//   exit 0 complete, 1 failed, 3 a range not read to its end (the file holds what was read),
//   130 cancelled (the files hold what was written until then)

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "commands.h"
#include "export/avi/export_worker.h"
#include "export/export_runs.h"
#include "export/manifest/frame_manifest.h"
#include "export/matroska/batch_plan.h"
#include "export/matroska/lossless_export.h"
#include "export/matroska/recording_span.h"
#include "export/texts.h"
#include "export_support.h"
#include "help_text.h"

namespace tarnwell::cli {
namespace {

// One line on what was written, used for a single file and for each channel of a folder.
std::string Summary(const avi::LosslessResult& r) {
    std::string s = std::to_string(r.frames.size()) + " video frames";
    if (!r.frames.empty()) {
        s.append(" from ").append(r.frames.front().recorded).append(" to ");
        const std::string* last = &r.frames.front().recorded;
        // The latest time is searched for, not taken from the last frame, so the frames need not
        // be in order of time. The times are compared as text.
        for (const avi::ExportedFrame& f : r.frames) {
            if (*last < f.recorded) last = &f.recorded;
        }
        s.append(*last);
    }
    s.append(", ").append(std::to_string(r.audioBlocks)).append(" audio blocks, ");
    s.append(std::to_string(r.subtitleCues)).append(" subtitle cues");
    return s;
}

// Exports one range of one file. The head of the file is read first because the range is given in
// clock times and the export needs milliseconds within the recording.
int ExportOne(const ExportOptions& o, std::atomic<bool>& cancel) {
    avi::SpanFile head;
    std::string error;
    if (!avi::ReadSpanFile(o.path, head, error)) {
        ReportFileError(o.path, error);
        return 1;
    }
    const avi::AviDateTime& t = head.recordingStart;
    avi::LosslessRequest request;
    // The start as seconds of the day: 10:30:05 is 36000 + 1800 + 5 = 37805.
    if (!RangeInRecording(o, t.hour * 3600u + t.minute * 60u + t.second, request.rangeStart_ms,
                          request.rangeEnd_ms)) {
        return 1;
    }
    request.source = o.path;
    request.target = o.out;
    // Left unset when no password was given, which keeps that case apart from an empty password.
    if (o.havePassword) request.password = o.password;
    const bool tty = ::isatty(STDERR_FILENO) != 0;
    const avi::LosslessResult result = avi::RunLosslessExportWithManifest(
        request, cancel, tty ? avi::ExportProgressFn(DrawBar) : avi::ExportProgressFn());
    if (tty) std::fputs("\n", stderr);
    if (result.file.empty()) {
        std::fprintf(stderr, "%s\n", result.error.c_str());
        // No file was made, so the status must not be 0 whatever the outcome maps to.
        return ExitStatusOf(result.outcome) == 0 ? 1 : ExitStatusOf(result.outcome);
    }
    // The export itself exists, so its path is still printed, but without a manifest the run
    // counts as failed, whatever the outcome was.
    if (!result.manifestError.empty()) {
        std::printf("%s\n", result.file.c_str());
        std::fprintf(stderr, "%s\n", result.manifestError.c_str());
        return 1;
    }
    const std::filesystem::path base = avi::ManifestBase(result.file);
    std::printf("%s\n%s\n%s\n", result.file.c_str(), avi::ManifestPath(base).c_str(),
                avi::FramesCsvPath(base).c_str());
    std::printf("%s\n", Summary(result).c_str());
    switch (result.outcome) {
        case avi::ExportOutcome::kComplete:
            std::printf("%s\n", avi::kTextConvertComplete);
            break;
        case avi::ExportOutcome::kCancelled:
            std::printf("%s\n", avi::kTextExportCanceled);
            break;
        default:
            std::fprintf(stderr, "%s\n", result.error.c_str());
            break;
    }
    return ExitStatusOf(result.outcome);
}

// Exports each channel of a planned folder and reports it as it finishes through channelDone. The
// exit status is the worst one seen, and the manifest paths come last because one manifest covers
// all outputs.
int ExportFolder(const ExportOptions& o, std::atomic<bool>& cancel) {
    avi::BatchPlan plan;
    std::string error;
    if (!avi::PlanBatch(o.path, o.hour, plan, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(o.out, ec);
    // This test stands in for the error code: it accepts a folder that was there before and
    // catches one that could not be made.
    if (!std::filesystem::is_directory(o.out)) {
        ReportFileError(o.out, "cannot write");
        return 1;
    }
    const bool tty = ::isatty(STDERR_FILENO) != 0;
    int status = 0;
    auto worse = [&](int s) {
        // Cancelled outranks failed, failed outranks partial.
        auto rank = [](int v) {
            // A partial channel followed by a failed one gives 1, and a later partial one leaves
            // it at 1. Any other status ranks 0 and is not kept, so a new one needs a rank here.
            return v == kExitCancelled ? 3 : v == 1 ? 2 : v == kExitPartial ? 1 : 0;
        };
        if (rank(s) > rank(status)) status = s;
    };
    auto channelDone = [&](const avi::BatchChannel& c, const avi::LosslessResult& r) {
        // Moves back to the start of the progress bar's line so that the channel's line is written
        // over it.
        if (tty) std::fputs("\r", stderr);
        char label[16];
        std::snprintf(label, sizeof label, "CH%02d", c.channel + 1);
        std::string state;
        switch (r.outcome) {
            case avi::ExportOutcome::kComplete:
                state = "complete";
                break;
            case avi::ExportOutcome::kCancelled:
                state = "cancelled";
                break;
            case avi::ExportOutcome::kPartial:
                state = "partial: " + r.error;
                break;
            case avi::ExportOutcome::kNothing:
                state = "nothing exported: " + r.error;
                break;
            case avi::ExportOutcome::kFailed:
                state = "failed: " + r.error;
                break;
        }
        // A channel with nothing to export does not spoil the status, as others may have
        // succeeded. If none has any output, the empty list below makes the run fail.
        if (r.outcome != avi::ExportOutcome::kNothing) worse(ExitStatusOf(r.outcome));
        if (!r.file.empty()) {
            std::printf("%s %s: %s; %s\n", label, r.file.c_str(), Summary(r).c_str(),
                        state.c_str());
        } else {
            std::printf("%s %s\n", label, state.c_str());
        }
        // Shows each result as soon as it is there, even when stdout is a pipe and would be
        // buffered.
        std::fflush(stdout);
    };
    // channelDone changes `status` by reference, so the status is final only after this call
    // returns.
    const avi::BatchResult batch = avi::RunBatchExportWithManifest(
        plan, o.out, o.havePassword ? std::optional<std::string>(o.password) : std::nullopt, cancel,
        tty ? avi::ExportProgressFn(DrawBar) : avi::ExportProgressFn(), channelDone);
    if (batch.outputs.empty()) {
        std::fprintf(stderr, "%s\n", avi::kTextNoKeyFrameInRange);
        // A cancelled or partial status is kept; only 0 is turned into 1.
        return status == 0 ? 1 : status;
    }
    if (!batch.manifestError.empty()) {
        std::fprintf(stderr, "%s\n", batch.manifestError.c_str());
        return 1;
    }
    const std::filesystem::path& base = batch.manifestBase;
    std::printf("%s\n%s\n", avi::ManifestPath(base).c_str(), avi::FramesCsvPath(base).c_str());
    // Partial and failed runs get no closing line, since the channel lines have already given the
    // reason.
    if (status == 0) std::printf("%s\n", avi::kTextConvertComplete);
    if (status == kExitCancelled) std::printf("%s\n", avi::kTextExportCanceled);
    return status;
}

}  // namespace

// Returns the usage status so that callers can print and leave in one statement.
int LosslessUsage() {
    std::fputs(
        "usage: tarnwell-cli export (FILE --start HH:MM:SS --end HH:MM:SS | FOLDER [--hour HH]) "
        "--lossless [--password TEXT] -o OUT\n",
        stderr);
    return 2;
}

// The kind of path decides which options are valid: a folder takes an optional hour, a file a time
// range. A path that does not exist is no directory, so it takes the file branch and is reported
// when it is read.
int LosslessExport(const ExportOptions& o) {
    std::atomic<bool>& cancel = InterruptFlag();
    if (std::filesystem::is_directory(o.path)) {
        if (!o.start.empty() || !o.end.empty()) {
            std::fputs("tarnwell-cli: a folder takes --hour, not --start and --end\n", stderr);
            return LosslessUsage();
        }
        return ExportFolder(o, cancel);
    }
    // A negative hour means that --hour was not given.
    if (o.hour >= 0 || o.start.empty()) {
        std::fputs(o.hour >= 0 ? "tarnwell-cli: a file takes --start and --end, not --hour\n"
                               : "tarnwell-cli: no --start and --end given\n",
                   stderr);
        return LosslessUsage();
    }
    return ExportOne(o, cancel);
}

}  // namespace tarnwell::cli
