// tarnwell-cli range FILE [--json]
// The wall-clock span of a backup, from its first to its last key frame.

#include <cstdio>
#include <string>

#include "commands.h"
#include "file_args.h"
#include "help_text.h"
#include "json_writer.h"
#include "ssf/search/file_time_range.h"

namespace tarnwell::cli {

int RangeCommand(const Args& args) {
    constexpr const char* kUsage = "usage: tarnwell-cli range FILE [--json]\n";
    FileArgs parsed;
    if (!ParseFileArgs(args, kUsage, parsed)) return 2;
    const std::string& path = parsed.path;
    const bool json = parsed.json;
    ssf::FileTimeRange range;
    // Anything but kRead ends the same way, with one message and status 1; the particular reason
    // is not told apart.
    if (ssf::ReadFileTimeRange(path, range) != ssf::TimeRangeResult::kRead) {
        ReportFileError(path, "cannot read the time range");
        return 1;
    }
    if (json) {
        JsonWriter j;
        j.BeginObject();
        j.Key("start");
        // Start and end are written as clock text, while first_ms and last_ms stay numbers; the
        // plain output carries the same four values.
        j.String(ssf::WallClockText(range.start_s));
        j.Key("end");
        j.String(ssf::WallClockText(range.end_s));
        j.Key("first_ms");
        j.Number(range.first_ms);
        j.Key("last_ms");
        j.Number(range.last_ms);
        j.EndObject();
        std::printf("%s\n", j.Text().c_str());
    } else {
        // The text is a temporary that lives until the call ends, long enough for c_str().
        std::printf("start     %s\n", ssf::WallClockText(range.start_s).c_str());
        std::printf("end       %s\n", ssf::WallClockText(range.end_s).c_str());
        // %u expects an unsigned int, so a change to the type of first_ms or last_ms needs a new
        // format here.
        std::printf("first_ms  %u\n", range.first_ms);
        std::printf("last_ms   %u\n", range.last_ms);
    }
    return 0;
}

}  // namespace tarnwell::cli
