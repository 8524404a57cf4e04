// tarnwell-cli audio and the password flags of tarnwell-cli info, run as a user runs them on
// files from ssfgen.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/audio/audio_decoder.h"
#include "ssf/format/container_layout.h"
#include "ssf/format/record_reader.h"
#include "support/cli_runner.h"

namespace {

using tarnwell::test::CommandResult;
using tarnwell::test::RunTool;
using tarnwell::test::SsfgenFile;
using tarnwell::test::TempDir;
using Bytes = std::vector<std::uint8_t>;

// The header fields and samples of one file; all stay zero or empty when ReadWav rejects it.
struct Wav {
    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    std::vector<std::int16_t> samples;
};

// Reads four bytes, low byte first; the caller makes sure they exist. The top byte is cast before
// the shift because it would otherwise be a signed int, where 0x80 << 24 does not fit.
std::uint32_t U32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Accepts only the plain 44-byte header, with the data chunk right after a 16-byte format chunk; a
// file with another chunk in between is reported as a test failure.
Wav ReadWav(const std::filesystem::path& path) {
    const Bytes b = tarnwell::test::ReadAll(path);
    Wav w;
    // The size is tested first, so the comparisons and the header reads below stay inside the
    // buffer.
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVEfmt ", 8) != 0 || std::memcmp(b.data() + 36, "data", 4)) {
        ADD_FAILURE() << "not a canonical WAV file";
        return w;
    }
    // The RIFF size leaves out the first 8 bytes and the data size the whole header: 8000 samples
    // make a file of 16044 bytes, with 16036 here and 16000 in the data chunk.
    EXPECT_EQ(U32(b, 4), b.size() - 8);
    w.format = static_cast<std::uint16_t>(b[20] | b[21] << 8);
    w.channels = static_cast<std::uint16_t>(b[22] | b[23] << 8);
    w.rate = U32(b, 24);
    w.bits = static_cast<std::uint16_t>(b[34] | b[35] << 8);
    EXPECT_EQ(U32(b, 40), b.size() - 44);
    for (std::size_t i = 44; i + 1 < b.size(); i += 2) {
        // Low byte first; the cast restores the sign, so ff ff becomes -1.
        w.samples.push_back(static_cast<std::int16_t>(b[i] | b[i + 1] << 8));
    }
    return w;
}

// The file's audio records decoded one by one, independently of the file source and the
// demultiplexer: the 4-byte frame header of the headed G.723 stream skipped.
std::vector<std::int16_t> DecodeRecords(const std::string& path) {
    using namespace tarnwell;
    ssf::RecordReader reader;
    EXPECT_TRUE(reader.Open(path));
    // The file must have an audio stream, as there is no check before the dereference; the caller
    // generates its files with --audio.
    const auto& audio = *reader.Header().audioInfo;
    const ssf::CodecId id = media::AudioCodecForStream(audio.guid);
    const std::size_t skip = media::AudioFrameHeaderBytes(audio.guid);
    media::AudioDecoderPtr dec(media::CreateAudioDecoder(id));
    dec->Open(id, {id, media::kAudioDecode});
    std::vector<std::int16_t> out;
    Bytes pcm(44100);
    ssf::Record r;
    while (reader.Next(r) == ssf::ReadResult::kRecord) {
        // Video records lie in the same file and are passed over.
        if (r.header.stream != audio.stream) continue;
        media::AudioDecodeCall f;
        f.input = r.Payload() + skip;
        f.inputLength = r.header.payloadSize - static_cast<std::uint32_t>(skip);
        f.output = pcm.data();
        // Offers room for one second of 16-bit mono, 16000 bytes at 8000 Hz. The pcm buffer of
        // 44100 bytes covers rates up to 22050 Hz. The call is built anew for each record, and
        // after decoding this field is read as the number of bytes produced.
        f.outputLength = audio.Rate_hz() * 2;
        // A record for which Decode returns anything but 1 adds no samples.
        if (dec->Decode(f) != 1) continue;
        for (std::uint32_t i = 0; i < f.outputLength; i += 2) {
            out.push_back(static_cast<std::int16_t>(pcm[i] | pcm[i + 1] << 8));
        }
    }
    return out;
}

// Compares the samples in the program's WAV file with those DecodeRecords gets from the same
// generated file, so no stored reference is needed. The first codec whose command fails ends the
// test, since there is then no file to read.
TEST(CliAudio, WavHoldsWhatTheDecoderMakesOfEveryCodec) {
    TempDir dir;
    for (const char* codec : {"ulaw", "alaw", "alaw-37fc", "adpcm", "adpcm-104", "adpcm-168",
                              "adpcm-16", "g723", "g723-d56e", "g723-header"}) {
        const std::string file = SsfgenFile(
            SSFGEN_PATH, dir, std::string(codec) + ".ssf",
            std::string(
                "--codec mjpeg --size 176x144 --duration-ms 1000 --pos-ms 400 --seed 6 --audio ") +
                codec);
        const auto wavPath = dir / (std::string(codec) + ".wav");
        const CommandResult r = RunTool(CLI_PATH, "audio " + file + " -o " + wavPath.string(), dir);
        ASSERT_EQ(r.status, 0) << codec << ": " << r.err;
        const Wav w = ReadWav(wavPath);
        EXPECT_EQ(w.format, 1) << codec;
        EXPECT_EQ(w.channels, 1) << codec;
        EXPECT_EQ(w.bits, 16) << codec;
        EXPECT_EQ(w.rate, 8000u) << codec;
        // 1000 ms at 8000 Hz is about 8000 samples; the lower bound leaves room for frames that do
        // not fill the second exactly. It also keeps two empty results from passing as equal
        // below.
        EXPECT_GT(w.samples.size(), 7000u) << codec;
        EXPECT_EQ(w.samples, DecodeRecords(file)) << codec;
    }
}

TEST(CliAudio, EncipheredAudioComesOutAsThePlainFilesDoes) {
    TempDir dir;
    // Both files share these options, key and seed included, so only the --encryption option sets
    // them apart and their samples must be equal.
    const std::string common =
        "--codec mjpeg --size 176x144 --duration-ms 800 --audio adpcm-168 --key 0BADCAFE --seed 2";
    const std::string plain = SsfgenFile(SSFGEN_PATH, dir, "plain.ssf", common);
    const std::string light =
        SsfgenFile(SSFGEN_PATH, dir, "light.ssf", common + " --encryption 0x10");
    for (const std::string& f : {plain, light}) {
        const CommandResult r = RunTool(CLI_PATH, "audio " + f + " -o " + f + ".wav", dir);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const Wav a = ReadWav(plain + ".wav");
    // Without this, two files with no samples would count as a match.
    EXPECT_FALSE(a.samples.empty());
    EXPECT_EQ(ReadWav(light + ".wav").samples, a.samples);
}

TEST(CliAudio, FilesWithoutSoundAndBadArguments) {
    TempDir dir;
    const std::string silent = SsfgenFile(SSFGEN_PATH, dir, "silent.ssf", "--duration-ms 500");
    const CommandResult none =
        RunTool(CLI_PATH, "audio " + silent + " -o " + (dir / "x.wav").string(), dir);
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no playable audio stream"), std::string::npos) << none.err;
    // A missing output or input argument gives status 2, while a file without sound or one that
    // does not exist gives 1. Scripts can tell the two cases apart by that.
    EXPECT_EQ(RunTool(CLI_PATH, "audio " + silent, dir).status, 2);
    EXPECT_EQ(RunTool(CLI_PATH, "audio -o x.wav", dir).status, 2);
    EXPECT_EQ(
        RunTool(CLI_PATH,
                "audio " + (dir / "missing.ssf").string() + " -o " + (dir / "y.wav").string(), dir)
            .status,
        1);
}

TEST(CliInfo, PasswordFlagsByTheDemultiplexerAndTheMainView) {
    // The two flags are expected separately because they can differ: --encryption 0x80 without a
    // password gives required but not protected.
    struct Row {
        const char* options;
        bool required;
        bool isProtected;
    };
    // With the key 01020304, mode 0x18 makes a password required and mode 0x12 does not, so the
    // mode matters and not just the key.
    const Row rows[] = {
        {"", false, false},
        {"--password Sesame42 --key 01020304", true, true},
        {"--password Sesame42 --password-plain", false, false},
        {"--password Sesame42 --password-presence 0", false, false},
        {"--password Sesame42 --password-set 0", false, false},
        {"--encryption 0x80", true, false},
        {"--encryption 0x18 --key 01020304", true, false},
        {"--encryption 0x18 --key 00000000", false, false},
        {"--encryption 0x12 --key 01020304", false, false},
    };
    TempDir dir;
    for (const Row& r : rows) {
        // Each row writes p.ssf again under the same name, so the info command must run before the
        // next row.
        const std::string file = SsfgenFile(
            SSFGEN_PATH, dir, "p.ssf", std::string("--codec none --duration-ms 300 ") + r.options);
        const CommandResult info = RunTool(CLI_PATH, "info " + file + " --json", dir);
        ASSERT_EQ(info.status, 0) << info.err;
        // Both fields are searched as one piece of text, so their order and spacing in the JSON
        // output are part of what is tested.
        const std::string expected = std::string("\"password_required\": ") +
                                     (r.required ? "true" : "false") +
                                     ", \"protected\": " + (r.isProtected ? "true" : "false");
        EXPECT_NE(info.out.find(expected), std::string::npos) << r.options << "\n" << info.out;
    }
}

TEST(CliInfo, NeverPrintsThePassword) {
    TempDir dir;
    for (const char* form : {"", " --password-plain"}) {
        // Runs the generator directly instead of through SsfgenFile, because its own output is
        // searched for the password as well.
        const CommandResult gen = RunTool(
            SSFGEN_PATH,
            "file " + (dir / "s.ssf").string() +
                " --codec mjpeg --size 176x144 --duration-ms 300 --audio ulaw --password Sesame42"
                " --key 01020304" +
                form,
            dir);
        ASSERT_EQ(gen.status, 0) << gen.err;
        // Each entry starts with a space because it is appended straight to the quoted program
        // path.
        for (const std::string& args :
             {std::string(" info s.ssf --json"), std::string(" info s.ssf"),
              std::string(" audio s.ssf -o s.wav"), std::string(" frames s.ssf")}) {
            // Changing into the directory first lets the commands use bare file names, and s.wav
            // lands there too and is removed with it.
            const CommandResult r = tarnwell::test::RunShell(
                "cd " + dir.Path().string() + " && " + tarnwell::test::ShellQuoted(CLI_PATH) + args,
                dir);
            // Success is required so that a command that stops early cannot pass the searches
            // below just by printing nothing.
            EXPECT_EQ(r.status, 0) << args << ": " << r.err;
            EXPECT_EQ(r.out.find("Sesame42"), std::string::npos) << args;
            EXPECT_EQ(r.err.find("Sesame42"), std::string::npos) << args;
        }
        EXPECT_EQ(gen.out.find("Sesame42"), std::string::npos);
    }
}

}  // namespace
