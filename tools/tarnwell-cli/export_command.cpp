// tarnwell-cli export FILE --start HH:MM:SS --end HH:MM:SS [--audio] [--realtime]
//                    [--part-mib N] [--subtitles] -o OUT.avi
//   OUT.sha256 and OUT.frames.csv go beside the AVI files; with --subtitles, OUT.srt (OUT_2.srt,
//   ...) beside each.
//   An AVI file stays under 4 GiB (or N MiB); the export goes on in OUT_2.avi, OUT_3.avi, ...
//   exit 0 complete, 1 failed, 3 the recording could not be read to the end of the range (the
//   file holds what was read), 130 cancelled (the file holds what was written until then)
// tarnwell-cli verify FILE.avi|FILE.mkv
//   The watermark of an AVI file, then the manifest beside the file when there is one.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "commands.h"
#include "export/avi/export_worker.h"
#include "export/avi/watermark.h"
#include "export/export_runs.h"
#include "export/manifest_check.h"
#include "export/texts.h"
#include "export_support.h"
#include "headless_qt.h"
#include "help_text.h"
#include "platform/text_format.h"
#include "ssf/format/header_chunks.h"
#include "ssf/source/recording_reader.h"

namespace tarnwell::cli {
namespace {

// Every file the export wrote, one a line.
void PrintFiles(const avi::ExportResult& result) {
    for (const auto& f : result.files) std::printf("%s\n", f.c_str());
}

int Usage() {
    std::fputs(
        "usage: tarnwell-cli export FILE --start HH:MM:SS --end HH:MM:SS [--audio] [--realtime] "
        "[--part-mib N] [--subtitles] -o OUT.avi (and --lossless: tarnwell-cli export --help)\n",
        stderr);
    return 2;
}

}  // namespace

int ExportCommand(const Args& args) {
    ExportOptions o;
    const bool usable = ParseExportOptions(args, o);
    if (o.lossless || std::find(args.begin(), args.end(), "--lossless") != args.end())
        return usable ? LosslessExport(o) : LosslessUsage();
    if (usable && o.start.empty()) std::fputs("tarnwell-cli: no --start and --end given\n", stderr);
    if (!usable || o.start.empty()) return Usage();
    avi::ExportRequest request;
    request.source = o.path;
    request.includeAudio = o.audio;
    request.realTime = o.realTime;
    if (o.partLimit_bytes != 0) request.partLimit_bytes = o.partLimit_bytes;
    // The recording's start time of day, from the header; the export reads on from this reader
    // without reading the header again.
    request.reader = std::make_shared<ssf::RecordingReader>();
    std::string error;
    if (!request.reader->Open(request.source, error)) {
        ReportFileError(o.path, error);
        return 1;
    }
    const ssf::FileInfoChunk& fi = request.reader->Parser().FileInfo();
    const std::uint32_t recording_s = fi.hour * 3600u + fi.minute * 60u + fi.second;
    if (!RangeInRecording(o, recording_s, request.rangeStart_ms, request.rangeEnd_ms)) return 1;
    request.target = o.out;
    const auto app = MakeHeadlessGuiApplication();

    std::atomic<bool>& cancel = InterruptFlag();

    const bool tty = ::isatty(STDERR_FILENO) != 0;
    avi::ExportResult result;
    std::thread worker([&] {
        // The manifest beside the AVI files (and, when asked, their subtitles): a failure there
        // makes the export fail; the files stay.
        result = exporting::RunAviExportWithManifest(
            request, cancel,
            tty ? exporting::ExportProgressFn(DrawBar) : exporting::ExportProgressFn(),
            o.subtitles);
    });
    worker.join();
    if (tty) std::fputs("\n", stderr);
    switch (result.outcome) {
        case exporting::ExportOutcome::kComplete:
            if (result.files.size() > 1) {
                std::printf("%s\n", platform::FormatText(exporting::kTextSplitIntoFiles,
                                                         {std::to_string(result.files.size())})
                                        .c_str());
            }
            PrintFiles(result);
            std::printf("%s\n", exporting::kTextConvertComplete);
            return 0;
        case exporting::ExportOutcome::kCancelled:
            PrintFiles(result);
            std::printf("%s\n", exporting::kTextConvertCanceled);
            return kExitCancelled;
        case exporting::ExportOutcome::kPartial:
            PrintFiles(result);
            std::fprintf(stderr, "%s\n", result.error.c_str());
            return kExitPartial;
        case exporting::ExportOutcome::kNothing:
        case exporting::ExportOutcome::kFailed:
            break;
    }
    PrintFiles(result);  // parts completed before a failure
    std::fprintf(stderr, "%s\n", result.error.c_str());
    return 1;
}

int VerifyCommand(const Args& args) {
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
        return UsageMistake(args.empty() ? "no FILE given" : ArgumentProblem(args.back()),
                            "usage: tarnwell-cli verify FILE.avi|FILE.mkv");
    }
    const std::filesystem::path path = args[0];
    std::string extension = path.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    int status = 0;
    if (extension == ".avi") {
        switch (avi::VerifyWatermark(path)) {
            case avi::WatermarkResult::kOriginal:
                std::printf("%s\n", exporting::kTextOriginal);
                break;
            case avi::WatermarkResult::kNotOriginal:
                std::printf("%s\n", exporting::kTextNotOriginal);
                status = 1;
                break;
            case avi::WatermarkResult::kUnreadable:
                ReportFileError(args[0], "cannot read");
                return 2;
        }
    } else if (!std::filesystem::is_regular_file(path)) {
        ReportFileError(args[0], "cannot read");
        return 2;
    }
    // The manifest an export leaves beside it, when there is one.
    const std::filesystem::path manifest = exporting::FindManifest(path);
    if (manifest.empty()) {
        if (extension == ".avi") return status;
        ReportFileError(args[0], "no manifest beside it lists it");
        return 2;
    }
    const exporting::ManifestReport report = exporting::CheckManifest(path, manifest);
    for (const std::string& line : report.lines) std::printf("%s\n", line.c_str());
    return report.passed ? status : 1;
}

}  // namespace tarnwell::cli
