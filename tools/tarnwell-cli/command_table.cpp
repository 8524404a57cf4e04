// The commands of tarnwell-cli with their help. Add a new command here: the program's --help,
// the command's --help and the manual page all come from this table.

#include <cstring>

#include "commands.h"

namespace tarnwell::cli {
namespace {

// Holds the help texts and entry points of the subcommands as constant data, and gives them out
// through three small accessors. Commands and GlobalOptions hand over views of whole arrays for
// listing, while FindCommand looks up one row by name, whose run pointer then starts the command.
// The option constants come first because several rows of the table use them, which keeps their
// wording the same from command to command. Nothing here parses arguments: the rows only describe
// what the command functions accept, so a changed option needs a change in the function as well as
// in its row.
const OptionHelp kJson = {"--json", "Print JSON instead of text."};
// For the commands that work through many recordings in one run: activity, pos and motion. Rows
// that accept a single file spell out their own FILE entry instead, and index lists FILE and
// FOLDER apart because its two forms take different things.
const OptionHelp kFileOrFolder = {"FILE|FOLDER",
                                  "A backup file, or every backup file below a folder."};
// Shared by index, activity, pos, motion and sheet. The export row has its own wording, since
// there the password belongs to the lossless forms only; a change made here does not reach that
// row.
const OptionHelp kPassword = {"--password TEXT", "The password of a recording that asks for one."};
// Listed by index, activity, pos and motion. The sheet row takes a password but not this option,
// so the two constants do not always go together.
const OptionHelp kNoCache = {"--no-cache",
                             "Build the investigation index in memory only; read no cache."};

// Each row fills Command by position: name, synopsis, summary, description, options, run. The
// first four are all plain strings, so swapping two of them still compiles and only shows up in
// the help. Adjacent literals are joined with nothing between them, so a piece that continues a
// sentence must end in a space. A single \n in a synopsis starts another form (export has three),
// and \n\n in a description starts a paragraph. Both forms of index lead to IndexCommand;
// IndexBuildCommand has no row of its own. Row order is the order of the help.
const Command kCommands[] = {
    {"info",
     "FILE [--json]",
     "header values and record counts of a backup file",
     "Reads the header of FILE and walks its records. The JSON form has the keys version, "
     "start, duration_ms, channel, title, encryption_mode, video (codec, guid, width, height, "
     "stream), audio (guid, rate, channels, stream, or null), index_offset, data_length, "
     "records, key_frames, password_required, protected and read_error. A file that cannot "
     "be read to its end is reported as far as it was read, and the command exits with 1.",
     {{"FILE", "A backup file (.ssf)."}, kJson},
     InfoCommand},
    {"frames",
     "FILE [--json] [--backward] [--sha256]",
     "every unit the player routes, with its CRC-32 (and SHA-256)",
     "Plays FILE through the file source and demultiplexer and lists every unit routed: "
     "stream (video, audio, pos), time, key, size and crc32 of the payload after deciphering "
     "and reassembly.",
     {{"FILE", "A backup file (.ssf)."},
      kJson,
      {"--backward", "Play the key frames from the last to the first."},
      {"--sha256", "Also print each payload's SHA-256, the hash an export's frames table lists."}},
     FramesCommand},
    {"index",
     "FILE [--json]\n"
     "FOLDER --build [--threads N] [--password TEXT] [--no-cache]",
     "where the key-frame index comes from, and its entries; or the investigation index",
     "The first form prints where the key-frame index of FILE comes from (embedded, inx, idx "
     "or built) and its entries, as [offset, time] pairs.\n\n"
     "The second form builds the investigation index (activity, motion grid, POS lines) of "
     "every backup file below FOLDER into the user's cache, with a progress line on a "
     "terminal; Ctrl-C keeps the files already done and exits with 130.",
     {{"FILE", "A backup file (.ssf)."},
      {"FOLDER", "A folder searched for backup files."},
      kJson,
      {"--build", "Build the investigation index of every file below FOLDER."},
      {"--threads N", "Build N files at a time (default: one per core)."},
      kPassword,
      kNoCache},
     IndexCommand},
    {"export",
     "FILE --start HH:MM:SS --end HH:MM:SS [--audio] [--realtime] [--part-mib N] "
     "[--subtitles] -o OUT.avi\n"
     "FILE --start HH:MM:SS --end HH:MM:SS --lossless [--password TEXT] -o OUT.mkv\n"
     "FOLDER --lossless [--hour HH] [--password TEXT] -o OUTDIR",
     "a time range as an AVI file with the clock drawn in, or losslessly as Matroska",
     "The first form writes a time range of the recording as an AVI file: MPEG-4 video with "
     "the date and time drawn in, the watermark in the header. Before a file would pass 4 GiB "
     "(or N MiB) it is finished and the export goes on in OUT_2.avi, OUT_3.avi, and so on, each "
     "a complete AVI file.\n\n"
     "The second form is the evidence export: the recording's own frames copied into "
     "Matroska, never decoded or re-encoded, with the sound, a subtitle track \"Date and time\" "
     "and a track \"POS\". A range that goes past the file continues in the channel's next "
     "files of the same folder.\n\n"
     "The third form exports every channel of a date folder (one hour of it, or all of it) "
     "into OUTDIR, one file per channel named YYYYMMDD[_HH]_CHnn.mkv.\n\n"
     "Every export leaves the hash manifest OUT.sha256 (in the form sha256sum -c reads) and "
     "the frames table OUT.frames.csv beside its files. Ctrl-C keeps what was written and "
     "exits with 130; a recording that cannot be read to the end of the range keeps the file "
     "up to there and exits with 3.",
     {{"FILE", "A backup file (.ssf)."},
      {"FOLDER", "A date folder of backups."},
      {"--start HH:MM:SS", "The start of the range, a time of day within the recording."},
      {"--end HH:MM:SS", "The end of the range."},
      {"-o OUT", "The file (or, for a folder, the folder) to write."},
      {"--audio", "Add the sound as 16-bit PCM (AVI)."},
      {"--realtime",
       "Keep a gap in the recording at its real length (AVI); without it a long gap is shortened."},
      {"--part-mib N", "Start a new file before one would pass N MiB (AVI)."},
      {"--subtitles", "Write OUT.srt beside each AVI file: the clock and the POS lines."},
      {"--lossless", "Copy the recording's own frames into Matroska."},
      {"--password TEXT", "The password of a recording that asks for one (lossless)."},
      {"--hour HH", "Export only this hour of the folder (lossless)."}},
     ExportCommand},
    {"verify",
     "FILE.avi|FILE.mkv",
     "whether an export is original, against its manifest",
     "For an AVI file first prints \"This file is original AVI File\" or \"This file is not "
     "original AVI File\" (exit 1). Then, when a manifest lists the file, checks every hash of "
     "the manifest, every frame against the frames table and against its source file where "
     "that can be read, names the first frame that differs, and exits with 1 on any "
     "difference. A Matroska file that no manifest lists, or a file that cannot be read, "
     "exits with 2.",
     {{"FILE.avi|FILE.mkv", "A file an export wrote."}},
     VerifyCommand},
    {"search",
     "(--folder DIR | --drive MOUNTPOINT | --all-drives) [--json]",
     "places, groups, dates and hours of the backups found",
     "Builds the multi-channel tree a search builds in the player: places, groups, dates and "
     "hours, and under each hour the files per channel.",
     {{"--folder DIR", "Search this folder."},
      {"--drive MOUNTPOINT", "Search the drive mounted here."},
      {"--all-drives", "Search every mounted drive."},
      kJson},
     SearchCommand},
    {"range",
     "FILE [--json]",
     "wall-clock span of a backup, first to last key frame",
     "Prints start and end (\"YYYY-MM-DD HH:MM:SS\") and first_ms, last_ms of the first and "
     "last key frames of FILE.",
     {{"FILE", "A backup file (.ssf)."}, kJson},
     RangeCommand},
    {"rdx",
     "FOLDER [--json]",
     "the folder's recording index, minute by minute per channel",
     "Prints the recording index of a date folder: its number, and for each channel (at most "
     "16) one value per minute of the day.",
     {{"FOLDER", "A date folder of backups."}, kJson},
     RdxCommand},
    {"decode",
     "FILE [--count N] (--framemd5 | --yuv OUT.yuv | -o DIR)",
     "the video's pictures: time_ms,md5 lines, raw I420 or PNG files",
     "Decodes the video of FILE as the player does.",
     {{"FILE", "A backup file (.ssf)."},
      {"--count N", "Stop after N pictures."},
      {"--framemd5", "Print time_ms,md5 for each picture."},
      {"--yuv OUT.yuv", "Write the pictures as raw I420."},
      {"-o DIR", "Write each picture as a PNG file into DIR."}},
     DecodeCommand},
    {"audio",
     "FILE -o OUT.wav",
     "the audio stream decoded as the player feeds it, as a WAV",
     "Decodes the sound of FILE as the player feeds it to the sound card and writes it as a "
     "16-bit PCM WAV file.",
     {{"FILE", "A backup file (.ssf)."}, {"-o OUT.wav", "The WAV file to write."}},
     AudioCommand},
    {"activity",
     "FILE|FOLDER [--json] [--password TEXT] [--no-cache]",
     "seconds of video above the quiet level, per channel",
     "Lists, per channel, the seconds whose video bytes stand out from the quiet level, as "
     "intervals (channel, file, start, end, level), in recorded time. From the investigation "
     "index when one is cached, else from the record heads alone: nothing is decoded.",
     {kFileOrFolder, kJson, kPassword, kNoCache},
     ActivityCommand},
    {"pos",
     "FILE|FOLDER [--grep TEXT] [--json] [--password TEXT] [--no-cache]",
     "the POS lines with their recorded times",
     "Lists the point-of-sale lines (channel, file, time, text) of the recordings.",
     {kFileOrFolder,
      {"--grep TEXT", "Only the lines holding TEXT, ignoring case."},
      kJson,
      kPassword,
      kNoCache},
     PosCommand},
    {"motion",
     "FILE|FOLDER --region X,Y,W,H [--min-seconds S] [--json] [--password TEXT] [--no-cache]",
     "when a region of the picture moved",
     "Lists every interval in which the region moved (channel, file, start, end, peak), sorted "
     "by time. Motion comes from a 16 x 16 grid per decoded picture; brightness drift, sensor "
     "noise and scene cuts do not count.",
     {kFileOrFolder,
      {"--region X,Y,W,H", "The region in fractions of the picture (0..1)."},
      {"--min-seconds S", "Leave out intervals shorter than S seconds."},
      kJson,
      kPassword,
      kNoCache},
     MotionCommand},
    {"sheet",
     "FILE --every SECONDS -o OUT.jpg [--password TEXT]",
     "a contact sheet of the recording with recorded times",
     "Writes a contact sheet: the key frame at or after every SECONDS, six to a row, each "
     "captioned with its recorded time.",
     {{"FILE", "A backup file (.ssf)."},
      {"--every SECONDS", "The time between two pictures of the sheet."},
      {"-o OUT.jpg", "The JPEG file to write."},
      kPassword},
     SheetCommand},
};

// These belong to no row above and must be dealt with before a command sees its arguments:
// AudioCommand, for one, treats an unknown argument starting with a dash as a usage mistake. The
// names are display text, not keys to compare with. "-h, --help" holds two spellings in one
// string, so an argument of -h would not equal it.
const OptionHelp kGlobalOptions[] = {
    {"--write-index",
     "Let a key-frame index built for a backup be saved beside it as .inx, as the player "
     "does. Without it nothing is written beside a backup."},
    {"-h, --help", "Print the help (of the program, or of the command it follows) and exit."},
    {"--version", "Print the version and exit."},
};

}  // namespace

// The span points straight into the static table and copies nothing, so it and the rows reached
// through it stay valid until the program's statics are destroyed. Its length follows from the
// array, so a new row is included without a count to update. Command holds a vector, so the table
// may be filled during static initialization; the initializer of a static in another source file
// should not rely on it.
std::span<const Command> Commands() {
    return kCommands;
}

// Returns the row whose name equals the argument, or null when there is none, so the caller has to
// test the result before using run. The search goes from the top and stops at the first match; if
// two rows had the same name, the later one could never be reached, though it would still be
// listed in the help.
const Command* FindCommand(const std::string& name) {
    // The loop variable has to be a reference: the address returned below is then that of the
    // table's own row, where a copy would be gone once the function returns.
    for (const Command& c : kCommands) {
        // Because one side is a std::string, this compares the characters and not the pointers.
        // The whole name must match, case included: "audio" finds its row, while "Audio", "aud"
        // and an empty name find none.
        if (name == c.name) return &c;
    }
    return nullptr;
}

// Like Commands, a view of a static array with its length taken from the array. It is kept apart
// from the table so that the rows need not repeat these options, and a listing that wants both has
// to ask for both.
std::span<const OptionHelp> GlobalOptions() {
    return kGlobalOptions;
}

}  // namespace tarnwell::cli
