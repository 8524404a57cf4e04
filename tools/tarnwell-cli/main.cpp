// tarnwell-cli: headless and batch work on backups.

#include <cstdio>
#include <exception>
#include <string>

#include "commands.h"
#include "ssf/index/frame_index.h"

namespace {

using tarnwell::cli::Command;

// Add new subcommands here.
const Command kCommands[] = {
    {"info", "info FILE [--json]        header values and record counts of a backup file",
     tarnwell::cli::InfoCommand},
    {"frames",
     "frames FILE [--json] [--backward] [--sha256]  every unit the player routes, with its\n"
     "                            CRC-32 (and SHA-256)",
     tarnwell::cli::FramesCommand},
    {"index",
     "index FILE [--json]       where the key-frame index comes from, and its entries\n"
     "  tarnwell-cli index FOLDER --build [--threads N]  the investigation index of every file",
     tarnwell::cli::IndexCommand},
    {"export",
     "export FILE --start HH:MM:SS --end HH:MM:SS [--audio] [--realtime] [--part-mib N]\n"
     "       [--subtitles] -o OUT.avi  a time range as an AVI file with the clock drawn in;\n"
     "                            past 4 GiB (or N MiB) it goes on in OUT_2.avi, OUT_3.avi, ...\n"
     "  tarnwell-cli export FILE --start HH:MM:SS --end HH:MM:SS --lossless [--password TEXT]\n"
     "       -o OUT.mkv           the recording's own frames in Matroska, with subtitles\n"
     "  tarnwell-cli export FOLDER --lossless [--hour HH] [--password TEXT] -o OUTDIR\n"
     "                            every channel of a date folder, one file each\n"
     "                            (each export leaves OUT.sha256 and OUT.frames.csv beside it)",
     tarnwell::cli::ExportCommand},
    {"verify",
     "verify FILE.avi|FILE.mkv  whether an AVI file is one Tarnwell exported; an export's\n"
     "                            manifest, frames and sources when a manifest lists it",
     tarnwell::cli::VerifyCommand},
    {"search",
     "search (--folder DIR | --drive MOUNTPOINT | --all-drives) [--json]\n"
     "                                 places, groups, dates and hours of the backups found",
     tarnwell::cli::SearchCommand},
    {"range", "range FILE [--json]       wall-clock span of a backup, first to last key frame",
     tarnwell::cli::RangeCommand},
    {"rdx", "rdx FOLDER [--json]       the folder's recording index, minute by minute per channel",
     tarnwell::cli::RdxCommand},
    {"decode",
     "decode FILE [--count N] (--framemd5 | --yuv OUT.yuv | -o DIR)\n"
     "                            the video's pictures: time_ms,md5 lines, raw I420 or PNG files",
     tarnwell::cli::DecodeCommand},
    {"audio", "audio FILE -o OUT.wav     the audio stream decoded as the player feeds it, as a WAV",
     tarnwell::cli::AudioCommand},
    {"activity",
     "activity FILE|FOLDER [--json]  seconds of video above the quiet level, per channel",
     tarnwell::cli::ActivityCommand},
    {"pos", "pos FILE|FOLDER [--grep TEXT] [--json]  the POS lines with their recorded times",
     tarnwell::cli::PosCommand},
    {"motion",
     "motion FILE|FOLDER --region X,Y,W,H [--min-seconds S] [--json]  when the region moved",
     tarnwell::cli::MotionCommand},
    {"sheet", "sheet FILE --every SECONDS -o OUT.jpg  a contact sheet with recorded times",
     tarnwell::cli::SheetCommand},
};

void PrintUsage() {
    std::fputs("usage: tarnwell-cli COMMAND ... [--write-index]\n", stderr);
    for (const Command& c : kCommands) std::fprintf(stderr, "  tarnwell-cli %s\n", c.usage);
    std::fputs(
        "  --write-index: save a key-frame index built for a backup beside it (.inx);\n"
        "  without it nothing is written beside a backup\n",
        stderr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage();
        return 2;
    }
    const std::string name = argv[1];
    // Backups are often evidence: a read from the command line changes nothing beside them
    // unless asked to.
    tarnwell::cli::Args args;
    bool writeIndex = false;
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "--write-index") {
            writeIndex = true;
        } else {
            args.emplace_back(argv[i]);
        }
    }
    tarnwell::ssf::FrameIndex::SetProcessCompanionWrites(writeIndex);
    for (const Command& c : kCommands) {
        if (name == c.name) {
            try {
                return c.run(args);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                return 1;
            }
        }
    }
    PrintUsage();
    return 2;
}
