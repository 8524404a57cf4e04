// tarnwell-cli activity FILE|FOLDER [--json] [--password TEXT]
// Per channel, the seconds whose video bytes stand out from the quiet level, as intervals, from
// the record heads alone.

#include <cstdio>
#include <string>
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

// Parses the arguments, lists the backup files and handles them one after another. Per-second byte
// counts come from a cached index or from the file's record heads, ActiveIntervals turns them into
// intervals, and each interval is printed as a text line or as a JSON object on a line of its own.
// A file that fails is reported on stderr and skipped while the loop goes on, so status carries
// the 1 to the end. Bad arguments return 2 and a failed listing returns 1 before the loop starts.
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
    int status = 0;
    const auto cache = CacheFor(a);
    for (const auto& file : files) {
        // Reader and sizes are made anew for each file, so an empty perSecond further down means
        // that the index gave nothing for this file, not that an earlier file left something
        // behind.
        ssf::RecordingReader reader;
        investigation::RecordSizes sizes;
        bool failed = false;
        // From the index when one is cached, else from the record heads.
        if (auto index = investigation::CachedOnly(file, a.password, cache.get(), error, failed)) {
            sizes.perSecond = std::move(index->perSecond);
            sizes.quietLevel = index->quietLevel;
            sizes.readError = index->readError;
        } else if (failed) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
            status = 1;
            continue;
        }
        // The recording is opened even when the index supplied the sizes, because the channel and
        // the recorded times are taken from the reader. A failed open ends the test early, so
        // ReadRecordSizes only sees an opened reader.
        if (!investigation::OpenRecording(file, a.password, reader, error) ||
            (sizes.perSecond.empty() &&
             !investigation::ReadRecordSizes(file, reader.VideoStream(), sizes, error))) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
            status = 1;
            continue;
        }
        const ssf::FileInfoChunk& info = reader.Parser().FileInfo();
        const int channel = investigation::ShownChannel(reader);
        if (!a.json) {
            std::printf("%s: channel %d, quiet level %llu bytes/s\n", file.c_str(), channel,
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
                std::printf("%s\n", j.Text().c_str());
            } else {
                std::printf("  %s  %s  %llu bytes/s\n", start.c_str(), end.c_str(),
                            static_cast<unsigned long long>(i.level));
            }
        }
        // Damage does not drop the file: the intervals found are printed first, and only then does
        // the exit status become 1.
        if (sizes.readError) {
            std::fprintf(stderr, "%s: the records stop on a damaged one\n", file.c_str());
            status = 1;
        }
    }
    return status;
}

}  // namespace tarnwell::cli
