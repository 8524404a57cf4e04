// tarnwell-cli pos FILE|FOLDER [--grep TEXT] [--json] [--password TEXT]
// The point-of-sale lines with their recorded times; --grep keeps those holding TEXT, ignoring
// case.

#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "investigation/backup_files.h"
#include "investigation/index_cache.h"
#include "investigation/pos_lines.h"
#include "investigation/recorded_time.h"
#include "investigation/recording_access.h"
#include "investigation_args.h"
#include "investigation_cache.h"
#include "json_writer.h"

namespace tarnwell::cli {

int PosCommand(const Args& args) {
    InvestigationArgs a;
    if (!ParseInvestigationArgs(
            args,
            "usage: tarnwell-cli pos FILE|FOLDER [--grep TEXT] [--json] [--password TEXT]\n"
            "       [--no-cache]\n",
            a, {"--grep"})) {
        return 2;
    }
    const std::string needle = a.values.count("--grep") ? a.values["--grep"] : "";
    std::vector<std::filesystem::path> files;
    std::string error;
    if (!investigation::ListBackupFiles(a.path, files, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int status = 0;
    const auto cache = CacheFor(a);
    for (const auto& file : files) {
        ssf::RecordingReader reader;
        bool failed = false;
        // Two outcomes leave no index to use: with failed set, error holds the reason and the file
        // is skipped; without it there is simply none cached, and the records are read below.
        auto index = investigation::CachedOnly(file, a.password, cache.get(), error, failed);
        // The recording is opened even when an index was found, because the start time and the
        // channel shown come from the reader. After a failed lookup it is not opened, which leaves
        // the lookup's error text in place for the message.
        if (failed || !investigation::OpenRecording(file, a.password, reader, error)) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
            status = 1;
            continue;
        }
        // From the index when one is cached, else read from the records.
        std::vector<investigation::PosLine> lines;
        bool whole = true;
        if (index) {
            // The index belongs to this pass alone, so its lines can be moved out; readError is a
            // separate member and still valid afterwards.
            lines = std::move(index->pos);
            whole = !index->readError;
        } else {
            // Lines may have been collected before a damaged record, so a false result is only
            // noted here and the lines are still printed.
            whole = investigation::ReadPosLines(reader, lines);
        }
        const ssf::FileInfoChunk& info = reader.Parser().FileInfo();
        const int channel = investigation::ShownChannel(reader);
        for (const investigation::PosLine& line : lines) {
            if (!investigation::ContainsIgnoringCase(line.text, needle)) continue;
            // A line holds only its offset in milliseconds; the file's own information supplies
            // the start it is counted from.
            const std::string time = investigation::RecordedTimeText(info, line.time_ms);
            if (a.json) {
                JsonWriter j;
                j.BeginObject();
                j.Key("channel");
                j.Number(channel);
                j.Key("file");
                j.String(file.string());
                j.Key("time");
                j.String(time);
                j.Key("text");
                j.String(line.text);
                j.EndObject();
                std::printf("%s\n", j.Text().c_str());
            } else {
                std::printf("CH%02d %s  %s\n", channel, time.c_str(), line.text.c_str());
            }
        }
        // Reported after the lines, so what could be read is on standard output before the run is
        // marked as failed.
        if (!whole) {
            std::fprintf(stderr, "%s: the records stop on a damaged one\n", file.c_str());
            status = 1;
        }
    }
    return status;
}

}  // namespace tarnwell::cli
