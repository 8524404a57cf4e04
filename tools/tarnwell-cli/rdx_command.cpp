// tarnwell-cli rdx FOLDER [--json]
// The recording index of a date folder: per channel, what was recorded in each minute of the day.

#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "file_args.h"
#include "help_text.h"
#include "json_writer.h"
#include "ssf/search/recording_index.h"

namespace tarnwell::cli {
namespace {

constexpr const char* kUsage = "usage: tarnwell-cli rdx FOLDER [--json]\n";
constexpr int kMinutesPerHour = 60;

void PrintJson(const std::string& path, const ssf::RecordingIndex& table) {
    JsonWriter j;
    j.BeginObject();
    j.Key("file");
    j.String(path);
    j.Key("number");
    j.Number(table.number);
    j.Key("channels");
    j.BeginArray();
    // The place in the outer array is the channel number, counted from 0. Channels without
    // recordings are written too, as leaving one out would shift those after it.
    for (int c = 0; c < table.channelCount; ++c) {
        j.BeginArray();
        // The place in the inner array is the minute of the day, so entry 615 is 10:15; the value
        // is the raw number, not the shortened sign of the text form.
        for (std::uint8_t minute : table.channels[static_cast<std::size_t>(c)].minutes)
            j.Number(minute);
        j.EndArray();
    }
    j.EndArray();
    j.EndObject();
    std::printf("%s\n", j.Text().c_str());
}

// One line per channel and hour that recorded anything: a character per minute, "." for none.
void PrintText(const std::string& path, const ssf::RecordingIndex& table) {
    std::printf("%s: %d channel(s)\n", path.c_str(), table.channelCount);
    for (int c = 0; c < table.channelCount; ++c) {
        const auto& minutes = table.channels[static_cast<std::size_t>(c)].minutes;
        for (int hour = 0; hour < 24; ++hour) {
            std::string line;
            bool any = false;
            for (int m = 0; m < kMinutesPerHour; ++m) {
                // Minutes run through the whole day without a break: hour 10, minute 15 is entry
                // 10 * 60 + 15 = 615. The loops reach entry 1439, so a channel must hold 1440.
                const std::uint8_t kind =
                    minutes[static_cast<std::size_t>(hour * kMinutesPerHour + m)];
                any = any || kind != 0;
                // One character per minute keeps the 60 columns aligned: 3 prints as "3", while 12
                // would need two and prints as "+".
                line += kind == 0 ? '.' : kind < 10 ? static_cast<char>('0' + kind) : '+';
            }
            if (any) std::printf("  ch%-2d %02d  %s\n", c, hour, line.c_str());
        }
    }
}

}  // namespace

int RdxCommand(const Args& args) {
    FileArgs parsed;
    if (!ParseFileArgs(args, kUsage, parsed)) return 2;
    const std::string& folder = parsed.path;
    const bool json = parsed.json;
    // The same number serves the path and the read, so the path named in the output or the error
    // belongs to the index that was asked for.
    const int number = ssf::FolderNumber(folder);
    const std::string path = ssf::RecordingIndexPath(folder, number).string();
    auto table = std::make_unique<ssf::RecordingIndex>();
    if (!ssf::ReadRecordingIndex(folder, number, *table)) {
        ReportFileError(path, "no readable recording index");
        return 1;
    }
    if (json) {
        PrintJson(path, *table);
    } else {
        PrintText(path, *table);
    }
    return 0;
}

}  // namespace tarnwell::cli
