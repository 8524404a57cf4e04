// tarnwell-cli activity FILE|FOLDER [--json] [--password TEXT]
// Per channel, the seconds whose video bytes stand out from the quiet level, as intervals, from
// the record heads alone; several files at once.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "commands.h"
#include "investigation/activity.h"
#include "investigation/backup_files.h"
#include "investigation/recorded_time.h"
#include "investigation/recording_access.h"
#include "investigation_args.h"
#include "investigation_cache.h"
#include "json_writer.h"

namespace tarnwell::cli {

namespace {

struct FileActivity {
    std::string out;
    std::string err;
    bool failed = false;
};

std::string Printed(const char* format, auto... values) {
    char line[512];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

// One file's intervals as the command prints them.
FileActivity ActivityOf(const std::filesystem::path& file, const InvestigationArgs& a,
                        const investigation::IndexCache* cache) {
    FileActivity r;
    ssf::RecordingReader reader;
    investigation::RecordSizes sizes;
    std::string error;
    bool failed = false;
    // From the index when one is cached, else from the record heads.
    if (auto index = investigation::CachedOnly(file, a.password, cache, error, failed)) {
        sizes.perSecond = std::move(index->perSecond);
        sizes.quietLevel = index->quietLevel;
        sizes.readError = index->readError;
    } else if (failed) {
        r.err = file.string() + ": " + error + "\n";
        r.failed = true;
        return r;
    }
    if (!investigation::OpenRecording(file, a.password, reader, error) ||
        (sizes.perSecond.empty() &&
         !investigation::ReadRecordSizes(file, reader.VideoStream(), sizes, error))) {
        r.err = file.string() + ": " + error + "\n";
        r.failed = true;
        return r;
    }
    const ssf::FileInfoChunk& info = reader.Parser().FileInfo();
    const int channel = investigation::ShownChannel(reader);
    if (!a.json) {
        r.out += file.string() + Printed(": channel %d, quiet level %llu bytes/s\n", channel,
                                         static_cast<unsigned long long>(sizes.quietLevel));
    }
    for (const auto& i : investigation::ActiveIntervals(sizes.perSecond, sizes.quietLevel)) {
        const std::string start = investigation::RecordedTimeText(info, i.start_ms);
        const std::string end = investigation::RecordedTimeText(info, i.end_ms);
        if (a.json) {
            JsonWriter j;
            j.BeginObject();
            j.Key("channel");
            j.Number(channel);
            j.Key("file");
            j.String(file.string());
            j.Key("start");
            j.String(start);
            j.Key("end");
            j.String(end);
            j.Key("level");
            j.Number(static_cast<std::int64_t>(i.level));
            j.EndObject();
            r.out += j.Text() + "\n";
        } else {
            r.out += Printed("  %s  %s  %llu bytes/s\n", start.c_str(), end.c_str(),
                             static_cast<unsigned long long>(i.level));
        }
    }
    if (sizes.readError) {
        r.err += file.string() + ": the records stop on a damaged one\n";
        r.failed = true;
    }
    return r;
}

}  // namespace

int ActivityCommand(const Args& args) {
    InvestigationArgs a;
    if (!ParseInvestigationArgs(
            args,
            "usage: tarnwell-cli activity FILE|FOLDER [--json] [--password TEXT] [--no-cache]\n",
            a)) {
        return 2;
    }
    std::vector<std::filesystem::path> files;
    std::string error;
    if (!investigation::ListBackupFiles(a.path, files, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const auto cache = CacheFor(a);
    // The files' walks at once: each waits on memory (or the disk) at every head, one record
    // after another, and the waits of several files overlap. Printed in the files' order.
    std::vector<FileActivity> results(files.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < files.size();)
            results[i] = ActivityOf(files[i], a, cache.get());
    };
    const std::size_t workers =
        std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), files.size());
    {
        std::vector<std::jthread> pool;
        for (std::size_t t = 1; t < workers; ++t) pool.emplace_back(work);
        work();
    }
    int status = 0;
    for (const FileActivity& r : results) {
        std::fputs(r.out.c_str(), stdout);
        std::fputs(r.err.c_str(), stderr);
        if (r.failed) status = 1;
    }
    return status;
}

}  // namespace tarnwell::cli
