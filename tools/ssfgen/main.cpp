// ssfgen: writes backup files and whole backup sets for tests and demos.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "ssfgen/audio_codecs.h"
#include "ssfgen/backup_set.h"
#include "ssfgen/content.h"
#include "ssfgen/protection.h"

using namespace tarnwell;
using namespace tarnwell::ssfgen;

namespace {

// Turns a command line into descriptions for the generator and prints a summary of what was
// written. main picks the command and has ParseOptions collect everything after the path into a
// string map. CommandFile builds a header and a content description from that map for
// GenerateFile, and CommandSet builds a set description for GenerateSet. Option text is converted
// and checked where it is read, and a bad value is thrown as an exception that main prints before
// returning 1.
const char* const kUsage =
    "usage:\n"
    "  ssfgen file OUT.ssf [options]\n"
    "      --version 15|30       record length width (default 30)\n"
    "      --codec h264|mpeg4|mjpeg|none\n"
    "      --size WxH            picture size (default 352x288)\n"
    "      --fps N --gop N       frame rate and key-frame spacing (default 15, 15)\n"
    "      --bframes N           H.264 with N B-frames between references (default 0)\n"
    "      --field-pair          H.264 named as the field-pair type; from 480 lines on each\n"
    "                            picture is two records, its fields coded as two streams\n"
    "      --content gradient|camera|scene  what the pictures show (default gradient; camera\n"
    "                            codes and decodes at the cost of a real recording; scene is\n"
    "                            a minute of scripted motion, ramp and cut for motion search)\n"
    "      --duration-ms N       recorded length (default 2000)\n"
    "      --stored-duration-ms N  duration written in the header (default: the length)\n"
    "      --audio ulaw|alaw|alaw-37fc|adpcm|adpcm-104|adpcm-168|adpcm-16|g723|g723-d56e|\n"
    "              g723-header|none\n"
    "      --encryption MODE     encryption mode byte, e.g. 0x12; records are enciphered to match\n"
    "      --key XXXXXXXX        the 4 cipher-key bytes in file order, hex\n"
    "      --password TEXT       a password chunk holding TEXT, enciphered under the key\n"
    "      --password-plain      the chunk's block stored plain\n"
    "      --password-presence N  the presence byte (0: nothing follows it)\n"
    "      --password-set N      the password-set value (default 1)\n"
    "      --pos-ms N            a POS text record every N ms\n"
    "      --other-stream-ms N   a record of stream 7 every N ms\n"
    "      --fragment N          split frames above N bytes\n"
    "      --data-length set|zero\n"
    "      --index embedded|inx|inx-head|idx|none\n"
    "      --start \"YYYY-MM-DD HH:MM:SS\"  --channel N  --title T  --seed N\n"
    "      --preamble ST|ZEMPA   --extensions  --trailer TEXT  --cell-map\n"
    "  ssfgen set DIR [--layout archive|site|plain] [--codec C] [--size WxH] [--fps N]\n"
    "             [--channels N] [--hours H1,H2] [--minutes-per-file N] [--version 15|30]\n"
    "  ssfgen demo DIR          the demo set\n";

using Options = std::map<std::string, std::string>;

// Each name takes the next argument as its value, except the names in kFlags, which stand alone.
// `--fps 25 --extensions` gives "25" under --fps and "1" under --extensions. When a name is
// repeated, the last value wins.
Options ParseOptions(int argc, char** argv, int first) {
    // A new option without a value has to be listed here, or it would swallow the argument after
    // it.
    static const char* const kFlags[] = {"--extensions", "--cell-map", "--password-plain",
                                         "--field-pair"};
    Options opts;
    for (int i = first; i < argc; ++i) {
        std::string key = argv[i];
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (key.rfind("--", 0) != 0) throw std::runtime_error("unexpected argument: " + key);
        bool flag = false;
        for (const char* f : kFlags) flag = flag || key == f;
        if (flag) {
            // The stored text only fills the map; callers test flags with count().
            opts.insert_or_assign(key, std::string(1, '1'));
        } else {
            if (i + 1 >= argc) throw std::runtime_error("missing value for " + key);
            // The value is taken as it stands, so it may itself begin with dashes; advancing i
            // keeps the loop from reading it again as a name.
            opts.insert_or_assign(key, std::string(argv[++i]));
        }
    }
    return opts;
}

std::string Get(const Options& o, const std::string& key, const std::string& def) {
    auto it = o.find(key);
    return it == o.end() ? def : it->second;
}

// The default applies only when the option is absent. A value that is present must be a decimal
// number to its last character, and negative numbers are accepted.
long GetInt(const Options& o, const std::string& key, long def) {
    auto it = o.find(key);
    if (it == o.end()) return def;
    char* end = nullptr;
    const long v = std::strtol(it->second.c_str(), &end, 10);
    // The first test catches text without a number, such as an empty value; the second catches
    // leftovers, such as the "fps" in "15fps".
    if (end == it->second.c_str() || *end != '\0')
        throw std::runtime_error("bad number for " + key);
    return v;
}

void ParseSize(const std::string& text, int& w, int& h) {
    // The count is tested first, so w and h are judged only once both have been read. Each side
    // must lie in 1..4096.
    if (std::sscanf(text.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 4096 ||
        h > 4096) {
        throw std::runtime_error("bad picture size: " + text);
    }
}

// --encryption, --key and the password chunk options.
void ApplyProtection(const Options& o, FileHeaderSpec& header) {
    const std::string mode = Get(o, "--encryption", "0");
    char* end = nullptr;
    // Base 0 reads the notation from the prefix, so "0x12" and "18" both give mode 18.
    const unsigned long m = std::strtoul(mode.c_str(), &end, 0);
    if (end == mode.c_str() || *end != '\0' || m > 0xFF) {
        throw std::runtime_error("bad encryption mode: " + mode);
    }
    header.encryptionMode = static_cast<std::uint8_t>(m);
    const std::string key = Get(o, "--key", "00000000");
    // The exact length lets the loop below cut the text into four pairs without checking bounds.
    if (key.size() != 8) throw std::runtime_error("the key is 8 hex digits: " + key);
    // Pairs are taken left to right: "0A1B2C3D" stores 0A, 1B, 2C, 3D. A pair that does not start
    // a hex number makes std::stoul throw, and main reports it.
    for (std::size_t i = 0; i < 4; ++i) {
        header.cipherKey[i] =
            static_cast<std::uint8_t>(std::stoul(key.substr(2 * i, 2), nullptr, 16));
    }
    // Either option creates the chunk, so a presence byte can be set without any password text;
    // --password-set or --password-plain alone creates none. MakePasswordInfo takes
    // header.cipherKey, so the key loop above has to run first.
    if (o.count("--password") || o.count("--password-presence")) {
        PasswordInfo p = MakePasswordInfo(Get(o, "--password", ""),
                                          o.count("--password-plain") == 0, header.cipherKey);
        p.presence = static_cast<std::uint8_t>(GetInt(o, "--password-presence", 1));
        p.passwordSet = static_cast<std::uint32_t>(GetInt(o, "--password-set", 1));
        header.password = p;
    }
}

// All options are read and checked before GenerateFile is given the path, so a rejected command
// line never gets that far. Fields that depend on others come after them: the title follows the
// channel, the key-frame spacing follows the frame rate.
int CommandFile(const std::string& out, const Options& o) {
    FileHeaderSpec header;
    header.version = static_cast<int>(GetInt(o, "--version", 30));
    header.channel = static_cast<std::uint8_t>(GetInt(o, "--channel", 0));
    // The channel counts from 0 but the default title from 1, so channel 0 becomes "CAM1". The sum
    // is an int, so channel 255 gives "CAM256" and does not wrap.
    header.title = Get(o, "--title", "CAM" + std::to_string(header.channel + 1));
    header.preamble = Get(o, "--preamble", "ST");
    header.dataLengthKnown = Get(o, "--data-length", "set") == "set";
    header.fragmentLimit = static_cast<std::size_t>(GetInt(o, "--fragment", 0));
    header.recordExtensions = o.count("--extensions") != 0;
    header.trailerText = Get(o, "--trailer", "");
    header.duration_ms = static_cast<std::uint32_t>(GetInt(o, "--stored-duration-ms", 0));
    if (o.count("--cell-map")) {
        // The optional must hold a value before withCellMap can be set through it; without the
        // flag it stays empty.
        header.video = VideoInfo{};
        header.video->withCellMap = true;
    }
    const std::string start = Get(o, "--start", "2026-12-16 10:00:00");
    StartTime& s = header.start;
    // All six numbers must be present; a date without a time yields three and is rejected.
    if (std::sscanf(start.c_str(), "%d-%d-%d %d:%d:%d", &s.year, &s.month, &s.day, &s.hour,
                    &s.minute, &s.second) != 6) {
        throw std::runtime_error("bad start time: " + start);
    }

    ContentSpec content;
    content.seed = static_cast<std::uint32_t>(GetInt(o, "--seed", 1));
    content.duration_ms = static_cast<std::uint32_t>(GetInt(o, "--duration-ms", 2000));
    const std::string codec = Get(o, "--codec", "h264");
    // With "none", content.video is left unassigned and the picture options are not read at all.
    if (codec != "none") {
        VideoEncoderSpec v;
        v.codec = ParseVideoCodec(codec);
        ParseSize(Get(o, "--size", "352x288"), v.width, v.height);
        v.fps = static_cast<int>(GetInt(o, "--fps", 15));
        // Spacing defaults to the frame rate, which makes one key frame a second: --fps 25 alone
        // puts one at every 25th picture.
        v.gop = static_cast<int>(GetInt(o, "--gop", v.fps));
        v.seed = content.seed;
        v.bFrames = static_cast<int>(GetInt(o, "--bframes", 0));
        v.content = ParsePictureContent(Get(o, "--content", "gradient"));
        // Both values end up as divisors: the encoder's time base is 1/fps, and SubmitPicture
        // takes the picture index modulo gop.
        if (v.fps <= 0 || v.gop <= 0) throw std::runtime_error("fps and gop must be positive");
        if (v.bFrames < 0 || v.bFrames > 4 || (v.bFrames > 0 && v.codec != VideoCodec::kH264))
            throw std::runtime_error("--bframes is 0..4, for H.264 only");
        v.fieldPair = o.count("--field-pair") != 0;
        // The height rule applies from 480 lines on, where a picture is coded as two fields. A
        // multiple of 4 gives each field an even height, as 4:2:0 chroma needs: 576 gives fields
        // of 288 rows with 144 chroma rows, while 482 is refused.
        if (v.fieldPair && (v.codec != VideoCodec::kH264 || v.bFrames != 0 ||
                            (v.height >= 480 && v.height % 4 != 0)))
            throw std::runtime_error(
                "--field-pair is for H.264 without B-frames, height a "
                "multiple of 4");
        content.video = v;
    }
    const std::string audio = Get(o, "--audio", "none");
    // "none" goes through the same parser as the real codecs, so an empty result means an unknown
    // name, not silence.
    const auto audioCodec = ParseAudioCodec(audio);
    if (!audioCodec) throw std::runtime_error("unknown audio codec: " + audio);
    content.audio = *audioCodec;
    ApplyProtection(o, header);
    content.posEvery_ms = static_cast<std::uint32_t>(GetInt(o, "--pos-ms", 0));
    content.otherStreamEvery_ms = static_cast<std::uint32_t>(GetInt(o, "--other-stream-ms", 0));
    const std::string index = Get(o, "--index", "embedded");
    static const std::map<std::string, IndexForm> kForms = {{"embedded", IndexForm::kEmbedded},
                                                            {"inx", IndexForm::kInx},
                                                            {"inx-head", IndexForm::kInxWithHead},
                                                            {"idx", IndexForm::kIdx},
                                                            {"none", IndexForm::kNone}};
    auto it = kForms.find(index);
    if (it == kForms.end()) throw std::runtime_error("unknown index form: " + index);
    content.index = it->second;

    const GeneratedFile f = GenerateFile(out, header, content);
    std::printf("%s: %llu records, %llu video frames, %zu key frames\n", out.c_str(),
                static_cast<unsigned long long>(f.records),
                static_cast<unsigned long long>(f.videoFrames), f.keyFrames.size());
    // This is a notice, not a failure: it goes to stderr, apart from the summary on stdout, and
    // the command still returns 0.
    if (f.unrecoverableRecords != 0) {
        std::fprintf(stderr, "ssfgen: %llu enciphered records will not read back exactly\n",
                     static_cast<unsigned long long>(f.unrecoverableRecords));
    }
    return 0;
}

// With `demo` set, the whole description comes from DemoSetSpec and no option is read. Otherwise
// the options describe one segment for each pairing of hour and channel.
int CommandSet(const std::string& dir, const Options& o, bool demo) {
    SetSpec spec = demo ? DemoSetSpec() : SetSpec{};
    if (!demo) {
        const std::string layout = Get(o, "--layout", "archive");
        // The last branch throws instead of giving a value, so an unknown name leaves before the
        // layout is assigned.
        spec.layout = layout == "archive" ? SetLayout::kArchiveData
                      : layout == "site"  ? SetLayout::kSiteData
                      : layout == "plain" ? SetLayout::kPlain
                                          : throw std::runtime_error("unknown layout: " + layout);
        spec.video.codec = ParseVideoCodec(Get(o, "--codec", "h264"));
        ParseSize(Get(o, "--size", "352x288"), spec.video.width, spec.video.height);
        spec.video.fps = static_cast<int>(GetInt(o, "--fps", 15));
        // Sets take no spacing option; every file gets one key frame a second.
        spec.video.gop = spec.video.fps;
        spec.video.content = ParsePictureContent(Get(o, "--content", "gradient"));
        spec.version = static_cast<int>(GetInt(o, "--version", 30));
        const int channels = static_cast<int>(GetInt(o, "--channels", 4));
        const auto perFile = static_cast<std::uint32_t>(GetInt(o, "--minutes-per-file", 1));
        std::vector<int> hours;
        std::string h = Get(o, "--hours", "10");
        // For "8,14" the first pass reads 8 and moves pos to 2; the second finds no comma, and
        // substr cuts the oversized count at the end of the text, giving 14. The `<=` lets an
        // empty last piece in, so "8," makes std::stoi throw instead of passing as one hour.
        for (std::size_t pos = 0; pos <= h.size();) {
            const std::size_t comma = h.find(',', pos);
            hours.push_back(std::stoi(h.substr(pos, comma - pos)));
            if (comma == std::string::npos) break;
            pos = comma + 1;
        }
        if (channels < 1 || channels > 16) throw std::runtime_error("channels must be 1..16");
        for (int hour : hours) {
            // Segments are ordered by hour, then channel: hours 8,14 with two channels give 8/0,
            // 8/1, 14/0, 14/1. Minutes become milliseconds, so 5 gives 300000.
            for (int ch = 0; ch < channels; ++ch)
                spec.segments.push_back({ch, hour, 0, 0, perFile * 60000});
        }
        spec.audioChannel = 0;
    }
    const GeneratedSet set = GenerateSet(dir, spec);
    std::printf("%s: %zu files\n", set.dateFolder.c_str(), set.files.size());
    return 0;
}

}  // namespace

// Returns 0 on success or when help is asked for, 1 when an exception ends the command, and 2 when
// the command line has no usable command or path.
int main(int argc, char** argv) {
    try {
        const auto asksHelp = [&](int i) {
            return i < argc && (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h");
        };
        // Help is looked for in both places so that `ssfgen file --help` works too. This has to
        // come before the next test, which treats a leading dash in the path's place as misuse.
        if (asksHelp(1) || asksHelp(2)) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // An option where the path belongs is a mistake, not a folder to create.
        if (argc < 3 || argv[2][0] == '-') {
            std::fputs(kUsage, stderr);
            return 2;
        }
        const std::string command = argv[1];
        // Options start at 3, after the program name, the command and the path. They are parsed
        // before the command name is compared, so a malformed option is reported even for an
        // unknown command.
        const Options opts = ParseOptions(argc, argv, 3);
        if (command == "file") return CommandFile(argv[2], opts);
        if (command == "set") return CommandSet(argv[2], opts, false);
        if (command == "demo") return CommandSet(argv[2], opts, true);
        std::fputs(kUsage, stderr);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ssfgen: %s\n", e.what());
        return 1;
    }
}
