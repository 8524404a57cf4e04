// tarnwell-cli index FILE [--json]
// Where a backup's key-frame index comes from, and its entries.

#include <cstdio>
#include <string>

#include "commands.h"
#include "file_args.h"
#include "help_text.h"
#include "json_writer.h"
#include "ssf/source/frame_source.h"

namespace tarnwell::cli {

// Prints the index as text or as one JSON object. Returns 2 for bad arguments and 1 when the file
// cannot be opened, with the reason on stderr and nothing on stdout.
int IndexCommand(const Args& args) {
    // The investigation index of a folder's backups has a command of its own.
    for (const std::string& a : args)
        if (a == "--build") return IndexBuildCommand(args);
    FileArgs parsed;
    if (!ParseFileArgs(args, "usage: tarnwell-cli index FILE [--json]\n", parsed)) return 2;
    const std::string& path = parsed.path;
    const bool json = parsed.json;
    ssf::FileFrameSource source;
    if (!source.Open(path)) {
        ReportFileError(path, source.ErrorText());
        return 1;
    }
    const ssf::FrameIndex& index = source.Index();
    if (json) {
        JsonWriter j;
        j.BeginObject();
        j.Key("source");
        j.String(ssf::IndexOriginName(index.Origin()));
        j.Key("entries");
        // The array is put together by hand: entries at offsets 100 and 5000 for 0 and 2000 ms
        // give [[100, 0], [5000, 2000]].
        std::string entries = "[";
        for (std::size_t i = 0; i < index.Count(); ++i) {
            // Two ten-digit numbers with the separator take 26 characters, well within the buffer.
            char entry[48];
            std::snprintf(entry, sizeof entry, "%s[%u, %u]", i ? ", " : "",
                          index.Entries()[i].offset, index.Entries()[i].time_ms);
            entries.append(entry);
        }
        entries += "]";
        // The object is left open in the writer, so the closing brace is printed here after the
        // array.
        std::printf("%s%s}\n", j.Text().c_str(), entries.c_str());
    } else {
        std::printf("%s: %zu key frames, index %s, end %u ms\n", path.c_str(), index.Count(),
                    ssf::IndexOriginName(index.Origin()), source.EndTime());
        for (const auto& e : index.Entries())
            std::printf("  %10u ms  at %u\n", e.time_ms, e.offset);
    }
    return 0;
}

}  // namespace tarnwell::cli
