// tarnwell-cli info, run as a user runs it.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "ssf/format/record_reader.h"
#include "ssf/source/fragment_assembler.h"
#include "support/cli_runner.h"

namespace {

using tarnwell::test::CommandResult;
using tarnwell::test::RunTool;
using tarnwell::test::SsfgenFile;
using tarnwell::test::TempDir;

// Generates small recordings with ssfgen in a temporary folder, runs tarnwell-cli on them and
// compares its status and text with what the generator options imply. The info tests search the
// JSON for fragments, while the frames test rebuilds the full expected listing by reading the same
// file through RecordReader and FragmentAssembler and computing the checksums separately. The
// index tests check which source is reported and compare the folder's contents before and after a
// command. Info's status check is not fatal, so the output is returned even when the status is
// wrong.
std::string Info(const TempDir& dir, const std::string& path, int expectedStatus = 0) {
    const CommandResult r = RunTool(CLI_PATH, "info " + path + " --json", dir);
    EXPECT_EQ(r.status, expectedStatus) << r.err;
    return r.out;
}

// The keys a reader of the same recording in either version must agree on.
std::string WithoutLayoutKeys(std::string json) {
    // Removes the key, its digits and the comma after it, so {"version": 15, "start": ...} becomes
    // {"start": ...}. A key that held something other than digits, or stood last in its object,
    // would stay in the text and could make the comparison fail.
    for (const char* key : {"version", "index_offset", "data_length"}) {
        json = std::regex_replace(json, std::regex(std::string("\"") + key + "\": [0-9]+, "), "");
    }
    return json;
}

TEST(CliInfo, VersionsOfTheSameContentReportTheSameRecording) {
    TempDir dir;
    // Both files get the same options and seed, and differ in --version alone. The title is given
    // as ".Backdoor" but expected back as "Backdoor", without the leading dot.
    const std::string common =
        "--codec mpeg4 --size 704x240 --duration-ms 1500 --audio ulaw --pos-ms 500 "
        "--start '2025-02-28 23:59:30' --channel 11 --title .Backdoor --seed 3";
    const std::string v15 =
        Info(dir, SsfgenFile(SSFGEN_PATH, dir, "a.ssf", common + " --version 15"));
    const std::string v30 =
        Info(dir, SsfgenFile(SSFGEN_PATH, dir, "b.ssf", common + " --version 30"));
    // Checked on the full text, because the comparison below drops the version and would also pass
    // if both files had the same layout.
    EXPECT_NE(v15.find("\"version\": 15"), std::string::npos);
    EXPECT_NE(v30.find("\"version\": 30"), std::string::npos);
    EXPECT_EQ(WithoutLayoutKeys(v15), WithoutLayoutKeys(v30));
    for (const char* expected :
         {"\"start\": \"2025-02-28 23:59:30\"", "\"duration_ms\": 1500", "\"channel\": 11",
          "\"title\": \"Backdoor\"", "\"codec\": \"MPEG4\"",
          "\"guid\": \"{4C49AAB5-0570-4E46-9593-8702AF5C5A77}\"", "\"width\": 704",
          "\"height\": 240", "\"rate\": 8000", "\"channels\": 1",
          "\"records\": ", "\"read_error\": null"}) {
        EXPECT_NE(v30.find(expected), std::string::npos) << expected << " in " << v30;
    }
}

TEST(CliInfo, NoAudioIsNullAndDataLengthZeroStillCountsRecords) {
    TempDir dir;
    const std::string json =
        Info(dir, SsfgenFile(SSFGEN_PATH, dir, "c.ssf",
                             "--codec mjpeg --size 64x48 --fps 4 --duration-ms "
                             "1000 --data-length zero --index none"));
    EXPECT_NE(json.find("\"audio\": null"), std::string::npos) << json;
    EXPECT_NE(json.find("\"data_length\": 0"), std::string::npos);
    EXPECT_NE(json.find("\"index_offset\": 0"), std::string::npos);
    // 1000 ms at 4 frames per second gives 4 pictures, and with no audio they are the only
    // records. In MJPEG each picture stands alone, so all 4 are key frames. The data length is 0
    // here, so the count cannot have come from it.
    EXPECT_NE(json.find("\"records\": 4, \"key_frames\": 4"), std::string::npos) << json;
}

TEST(CliInfo, ErrorsExitWithOneAndTheSystemsText) {
    TempDir dir;
    CommandResult r = RunTool(CLI_PATH, "info " + (dir / "none.ssf").string(), dir);
    EXPECT_EQ(r.status, 1);
    // The whole of stderr is compared, newline included, so an additional message would fail too.
    EXPECT_EQ(r.err, "tarnwell-cli: " + (dir / "none.ssf").string() + ": File not found !\n");

    // This file exists and can be read, so the error must come from its contents.
    const auto junk = dir.Write("junk.ssf", std::vector<std::uint8_t>(100, 0x41));
    r = RunTool(CLI_PATH, "info " + junk.string(), dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tarnwell-cli: " + junk.string() + ": File header corrupted\n");

    // Cut inside the last record: what was read is still reported.
    const std::string path =
        SsfgenFile(SSFGEN_PATH, dir, "t.ssf",
                   "--codec mjpeg --size 64x48 --fps 4 --duration-ms 1000 --index none");
    auto bytes = tarnwell::test::ReadAll(path);
    // With no index written, the file ends in its last record, and losing 10 bytes spoils that
    // record alone: 4 were written and 3 are reported.
    bytes.resize(bytes.size() - 10);
    const auto cut = dir.Write("cut.ssf", bytes);
    r = RunTool(CLI_PATH, "info " + cut.string() + " --json", dir);
    // The status is 1 although stdout still carries the report, so a caller has to look at both.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tarnwell-cli: " + cut.string() + ": File Reading Error 2\n");
    EXPECT_NE(r.out.find("\"records\": 3"), std::string::npos) << r.out;

    // A missing argument is a usage mistake and gives 2, apart from the 1 of a file that fails.
    r = RunTool(CLI_PATH, "info", dir);
    EXPECT_EQ(r.status, 2);
}

// Bit by bit, independent of the table the command uses.
std::uint32_t SlowCrc32(const std::uint8_t* p, std::size_t n) {
    // The register starts as all ones and is inverted at the end, as in the common CRC-32, so
    // empty input gives 0.
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1) is a mask: 0 when the low bit is clear, all ones when it is set. The
        // polynomial is thus applied just when a 1 is shifted out. It is in bit-reversed form,
        // which is why the register moves right.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// Lines are compared as plain strings, so key order, spacing and the zero-padded checksum must
// equal the command's output exactly. The longest line with these stream names takes 104
// characters, which fits the buffer.
std::string UnitLine(const char* stream, std::uint32_t time, bool key, const std::uint8_t* p,
                     std::size_t n) {
    char line[160];
    std::snprintf(
        line, sizeof line,
        "{\"stream\": \"%s\", \"time\": %u, \"key\": %s, \"size\": %zu, \"crc32\": \"%08x\"}",
        stream, time, key ? "true" : "false", n, SlowCrc32(p, n));
    return line;
}

// What the plain reader finds in a file: whole frames, by stream, in file order.
std::vector<std::string> ExpectedUnits(const std::string& path) {
    tarnwell::ssf::RecordReader reader;
    EXPECT_TRUE(reader.Open(path));
    tarnwell::ssf::FragmentAssembler assembler;
    tarnwell::ssf::Record r;
    std::vector<std::string> out;
    // Stops at the first result that is not a record, whether that is the end or an error. The
    // caller's minimum count is what notices a listing that broke off early.
    while (reader.Next(r) == tarnwell::ssf::ReadResult::kRecord) {
        const auto& h = r.header;
        // Records of other stream numbers are skipped, so the command must leave them out as well.
        const char* stream = h.stream == 0   ? "video"
                             : h.stream == 1 ? "audio"
                             : h.stream == 2 ? "pos"
                                             : nullptr;
        if (stream == nullptr) continue;
        if (h.fragmented) {
            // Yields a value once the frame is complete, so a split frame is listed at the
            // position of the record that completes it. Time, key flag and size are those of the
            // assembled frame, not of the single piece.
            auto whole = assembler.Add(h, r.Payload());
            if (whole)
                out.push_back(UnitLine(stream, whole->time_ms, whole->keyFrame,
                                       whole->payload.data(), whole->payload.size()));
            continue;
        }
        out.push_back(UnitLine(stream, h.time_ms, h.keyFrame, r.Payload(), h.payloadSize));
    }
    return out;
}

// Text after the last newline is dropped: "a\nb" gives just "a". An output whose last line is not
// terminated therefore fails the comparison with the expected units.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
        out.push_back(text.substr(start, nl - start));
    }
    return out;
}

TEST(CliFrames, ListsExactlyTheUnitsWrittenForwardAndTheKeyFramesBackward) {
    TempDir dir;
    for (const char* version : {"15", "30"}) {
        const std::string path = SsfgenFile(
            SSFGEN_PATH, dir, std::string("f") + version + ".ssf",
            std::string(
                "--duration-ms 2500 --gop 10 --audio alaw --pos-ms 600 --other-stream-ms 900 "
                "--fragment 1500 --index none --version ") +
                version);
        const auto expected = ExpectedUnits(path);
        // Without a floor, a reader and a command that both found nothing would agree.
        ASSERT_GT(expected.size(), 60u);
        CommandResult r = RunTool(CLI_PATH, "frames " + path + " --json", dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Lines(r.out), expected) << version;

        r = RunTool(CLI_PATH, "frames " + path + " --json --backward", dir);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> keys;
        for (const auto& line : expected) {
            // Inserting at the front reverses the file order: key frames 0, 10, 20 and 30 are
            // expected as 30, 20, 10, 0.
            if (line.find("\"key\": true") != std::string::npos) keys.insert(keys.begin(), line);
        }
        ASSERT_EQ(keys.size(), 4u);  // 37 frames, a key frame every 10
        EXPECT_EQ(Lines(r.out), keys) << version;
    }
}

TEST(CliIndex, SaysWhereTheIndexComesFrom) {
    TempDir dir;
    // Pairs the generator's --index form with the source the command should report. Two forms map
    // to "inx", and a file without an index is reported as "built".
    const std::pair<const char*, const char*> forms[] = {{"embedded", "embedded"},
                                                         {"inx", "inx"},
                                                         {"inx-head", "inx"},
                                                         {"idx", "idx"},
                                                         {"none", "built"}};
    for (auto [form, source] : forms) {
        // The file is named after its form, so an index file beside one recording is not picked up
        // for another in the same folder.
        const std::string path = SsfgenFile(
            SSFGEN_PATH, dir, std::string(form) + ".ssf",
            std::string("--codec mjpeg --size 32x32 --fps 2 --duration-ms 1500 --index ") + form);
        const CommandResult r = RunTool(CLI_PATH, "index " + path + " --json", dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(std::string("\"source\": \"") + source + "\""), std::string::npos)
            << r.out;
        // At 2 frames per second the pictures are 500 ms apart, so over 1500 ms they fall at 0,
        // 500 and 1000. The pattern finds an entry ending in 500 that is followed by another.
        EXPECT_NE(r.out.find(", 500], ["), std::string::npos) << r.out;
    }
}

// Every file of a folder with its bytes: what a read-only command must leave as it found it.
std::map<std::string, std::vector<std::uint8_t>> FolderContents(const std::filesystem::path& dir) {
    // A map keyed by path makes the comparison independent of the order in which the folder is
    // walked. Added, removed, renamed and altered files all make two maps differ; directories
    // themselves are not recorded.
    std::map<std::string, std::vector<std::uint8_t>> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (e.is_regular_file()) out[e.path().string()] = tarnwell::test::ReadAll(e.path());
    }
    return out;
}

TEST(CliIndex, ReadsLeaveTheBackupFolderAsItWasUnlessAskedToWrite) {
    TempDir dir;
    const std::string path = SsfgenFile(SSFGEN_PATH, dir, "built.ssf",
                                        "--codec mjpeg --size 32x32 --fps 2 --duration-ms 1500 "
                                        "--index none");
    const auto before = FolderContents(dir.Path());
    // The recording has no stored index, so this is the case in which a command might be tempted
    // to save one.
    for (const char* command : {"index", "range", "frames", "info"}) {
        const CommandResult r = RunTool(CLI_PATH, std::string(command) + " " + path, dir);
        EXPECT_EQ(r.status, 0) << command << ": " << r.err;
        // Compared after each command, so that the failure text names the first one that changed
        // the folder.
        EXPECT_EQ(FolderContents(dir.Path()), before) << command;
    }
    // Asked to, the built index is saved beside the backup and used from then on.
    CommandResult r = RunTool(CLI_PATH, "index " + path + " --json --write-index", dir);
    EXPECT_EQ(r.status, 0) << r.err;
    // The run that writes the index still says "built", because that is where its own index came
    // from. The next run finds built.inx and reports "inx".
    EXPECT_NE(r.out.find("\"source\": \"built\""), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "built.inx"));
    r = RunTool(CLI_PATH, "index " + path + " --json", dir);
    EXPECT_NE(r.out.find("\"source\": \"inx\""), std::string::npos) << r.out;
}

}  // namespace
