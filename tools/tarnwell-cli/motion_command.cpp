// tarnwell-cli motion FILE|FOLDER --region X,Y,W,H [--min-seconds S] [--json] [--password TEXT]
// Every interval in which the region (fractions of the picture) moved, sorted by recorded time.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands.h"
#include "investigation/backup_files.h"
#include "investigation/file_index.h"
#include "investigation/index_cache.h"
#include "investigation/motion_query.h"
#include "investigation/recorded_time.h"
#include "investigation_args.h"
#include "investigation_cache.h"
#include "json_writer.h"

namespace tarnwell::cli {
namespace {

const char* const kUsage =
    "usage: tarnwell-cli motion FILE|FOLDER --region X,Y,W,H [--min-seconds S] [--json]\n"
    "       [--password TEXT] [--no-cache]   (the region in fractions of the picture, 0..1)\n";

// One interval, kept until all files have been read, since the order by time runs across files.
// The times are already text because the index they come from lives for one pass of the loop only.
struct Found {
    std::int64_t at_ms = 0;  // recorded time, for the order
    int channel = 0;
    std::string file;
    std::string start;
    std::string end;
    int peak = 0;
};

}  // namespace

int MotionCommand(const Args& args) {
    InvestigationArgs a;
    if (!ParseInvestigationArgs(args, kUsage, a, {"--region", "--min-seconds"})) return 2;
    investigation::Region region;
    double minSeconds = 0;
    char* end = nullptr;
    if (a.values.count("--min-seconds")) {
        minSeconds = std::strtod(a.values["--min-seconds"].c_str(), &end);
        // The first test catches text with no number at its start, the second anything left over:
        // "2.5" ends at the terminator, "2s" stops at the s and is refused.
        if (end == a.values["--min-seconds"].c_str() || *end != '\0' || minSeconds < 0) {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // The region is required. Its presence is tested first because operator[] would add an empty
    // entry for a missing key.
    if (!a.values.count("--region") || !investigation::ParseRegion(a.values["--region"], region)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::vector<std::filesystem::path> files;
    std::string error;
    if (!investigation::ListBackupFiles(a.path, files, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int status = 0;
    std::vector<Found> found;
    const auto cache = CacheFor(a);
    for (const auto& file : files) {
        investigation::FileIndex index;
        if (!investigation::CachedFileIndex(file, a.password, cache.get(), {}, index, error)) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
            // One unreadable file does not end the run: the others are still searched, and the
            // exit status remembers the failure.
            status = 1;
            continue;
        }
        // Unlike a failed index, neither this case nor a read error skips the file; whatever
        // intervals its index yields are still listed, with exit status 1.
        if (!index.motionAnalysed) {
            std::fprintf(stderr, "%s: its video cannot be analysed for motion\n", file.c_str());
            status = 1;
        }
        if (index.readError) {
            std::fprintf(stderr, "%s: the records stop on a damaged one\n", file.c_str());
            status = 1;
        }
        for (const auto& i : investigation::RegionMotion(index, region, minSeconds)) {
            // Intervals count milliseconds from the start of their file, so the file's start is
            // added to compare them between files: a start of 100 s and an offset of 2500 ms give
            // 102500.
            found.push_back({index.start_s * 1000 + i.start_ms, index.channel, file.string(),
                             investigation::RecordedTimeText(index.start_s, i.start_ms),
                             investigation::RecordedTimeText(index.start_s, i.end_ms), i.peak});
        }
    }
    // Intervals that start together are ordered by channel; if that is equal too, the stable sort
    // keeps the order in which they were found.
    std::stable_sort(found.begin(), found.end(), [](const Found& x, const Found& y) {
        return x.at_ms != y.at_ms ? x.at_ms < y.at_ms : x.channel < y.channel;
    });
    for (const Found& f : found) {
        // One JSON object per line rather than one array, so a script can read the output line by
        // line. With no interval found nothing is printed, and that alone is not a failure.
        if (a.json) {
            JsonWriter j;
            j.BeginObject();
            j.Key("channel");
            j.Number(f.channel);
            j.Key("file");
            j.String(f.file);
            j.Key("start");
            j.String(f.start);
            j.Key("end");
            j.String(f.end);
            j.Key("peak");
            j.Number(f.peak);
            j.EndObject();
            std::printf("%s\n", j.Text().c_str());
        } else {
            std::printf("CH%02d %s  %s  peak %d  %s\n", f.channel, f.start.c_str(), f.end.c_str(),
                        f.peak, f.file.c_str());
        }
    }
    return status;
}

}  // namespace tarnwell::cli
