// The pieces the evidence exports are made of: the framing of copied frames for Matroska, the
// point-of-sale lines as cues, SRT text, and the hash manifest with `sha256sum -c`.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/manifest/frame_manifest.h"
#include "export/manifest/sha256.h"
#include "export/manifest/source_hashing.h"
#include "export/matroska/nal_units.h"
#include "export/overlay/subtitle_cues.h"
#include "ssf/search/file_time_range.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace {

using namespace tarnwell::avi;
using Bytes = std::vector<std::uint8_t>;
using tarnwell::test::TempDir;

// Concatenates the parts in the order given, so an expected frame or record can be spelled as the
// pieces it is built from and compared byte for byte.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The four-byte big-endian length that precedes a unit. The upper two bytes are fixed at zero, so
// it holds for sizes up to 65535; Length(6) is 00 00 00 06.
Bytes Length(std::size_t n) {
    return {0, 0, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
}

TEST(NalUnits, AnnexBFramesBecomeLengthPrefixedUnitsWithTheirBytesUntouched) {
    struct Case {
        const char* what;
        Bytes annexB;
        Bytes framed;  // empty: no NAL unit
    };
    // In the first case the zeros after 0xEE are not counted, so the last unit is 3 bytes long. In
    // the emulation case the 03 keeps 00 00 01 from appearing in the payload, and the unit must
    // keep all six bytes 41 00 00 03 01 77 with that 03 among them.
    const Case cases[] = {
        {"four- and three-byte start codes, trailing zeros dropped",
         {0, 0, 0, 1, 0x67, 0xAA, 0xBB, 0, 0, 1, 0x68, 0xCC, 0, 0, 0, 1, 0x65, 0xDD, 0xEE, 0, 0},
         Join({Length(3),
               {0x67, 0xAA, 0xBB},
               Length(2),
               {0x68, 0xCC},
               Length(3),
               {0x65, 0xDD, 0xEE}})},
        {"bytes before the first start code belong to no unit",
         {0x12, 0x34, 0, 0, 1, 0x41, 0x9A},
         Join({Length(2), {0x41, 0x9A}})},
        {"an empty unit between two start codes is left out",
         {0, 0, 1, 0, 0, 1, 0x41},
         Join({Length(1), {0x41}})},
        {"emulation prevention stays inside the unit",
         {0, 0, 1, 0x41, 0, 0, 3, 1, 0x77},
         Join({Length(6), {0x41, 0, 0, 3, 1, 0x77}})},
        {"no start code at all", {1, 2, 3, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out = {9, 9, 9};  // replaced, not appended to
        // The return value tells whether at least one unit was found. When none was, the output
        // must still be emptied, so the three nines may not survive a false result.
        EXPECT_EQ(AnnexBToLengthPrefixed(c.annexB.data(), c.annexB.size(), out), !c.framed.empty());
        EXPECT_EQ(out, c.framed);
    }
}

// The record opens with 1 and then copies the three bytes that follow the 0x67 of the sequence
// parameter set. The low two bits of 0xFF hold the prefix size minus one, 3, which has to agree
// with the four-byte lengths written by AnnexBToLengthPrefixed. The set is stored raw: 26 is the
// full length of highSps, its 00 00 03 sequences included.
TEST(NalUnits, ConfigurationRecordCarriesTheParameterSetsAndTheHighProfileFields) {
    // A High profile sequence parameter set (profile 100, level 3.1, 4:2:0, 8 bits).
    const Bytes highSps = {0x67, 0x64, 0x00, 0x1F, 0xAC, 0xD9, 0x40, 0x50, 0x05,
                           0xBB, 0x01, 0x10, 0x00, 0x00, 0x03, 0x00, 0x10, 0x00,
                           0x00, 0x03, 0x03, 0xC0, 0xF1, 0x83, 0x19, 0x60};
    // A Constrained Baseline one (profile 66) has no such fields.
    const Bytes baseSps = {0x67, 0x42, 0xC0, 0x1E, 0xDA, 0x02, 0x80, 0xBF, 0xE5, 0xC0, 0x44};
    const Bytes pps = {0x68, 0xEB, 0xE3, 0xCB};
    const Bytes idr = {0x65, 0x88, 0x84, 0x00};
    const Bytes sc = {0, 0, 0, 1};
    struct Case {
        const char* what;
        Bytes frame;
        Bytes record;
    };
    // Only the High profile record ends with the four extra bytes for chroma format and bit
    // depths; the Baseline one stops after the picture parameter set. A repeated set must not
    // raise the count in 0xE1, whose low bits say one. A frame missing either kind of set gives an
    // empty record, not a partial one.
    const Case cases[] = {
        {"High profile", Join({sc, highSps, sc, pps, sc, idr}),
         Join({{1, 0x64, 0x00, 0x1F, 0xFF, 0xE1, 0, 26},
               highSps,
               {1, 0, 4},
               pps,
               {0xFD, 0xF8, 0xF8, 0x00}})},
        {"Baseline, the set repeated in the frame is listed once",
         Join({sc, baseSps, sc, pps, sc, baseSps, sc, idr}),
         Join({{1, 0x42, 0xC0, 0x1E, 0xFF, 0xE1, 0, 11}, baseSps, {1, 0, 4}, pps})},
        {"no picture parameter set", Join({sc, baseSps, sc, idr}), {}},
        {"a frame without parameter sets", Join({sc, idr}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AvcConfigurationRecord(c.frame.data(), c.frame.size()), c.record);
    }
}

// The headers hold several start codes of their own (B0, B5, 00, 20), so the search must stop at
// the picture code 00 00 01 B6 and not at the first start code it meets. The result keeps those
// start codes, and a frame that begins with the picture gives nothing.
TEST(NalUnits, Mpeg4HeadersAreWhatComesBeforeTheFirstPicture) {
    const Bytes headers = {0, 0, 1, 0xB0, 0x01, 0, 0, 1,    0xB5, 0x09,
                           0, 0, 1, 0x00, 0,    0, 1, 0x20, 0x08, 0xC8};
    const Bytes vop = {0, 0, 1, 0xB6, 0x10, 0x20};
    const Bytes key = Join({headers, vop});
    EXPECT_EQ(Mpeg4StreamHeaders(key.data(), key.size()), headers);
    EXPECT_EQ(Mpeg4StreamHeaders(vop.data(), vop.size()), Bytes{});
}

// Feeds one record and returns just the cues that this record ended, since the vector is new on
// each call. The size is passed separately, so a text with a zero byte inside arrives whole.
std::vector<SubtitleCue> Add(PosLines& lines, std::int64_t t, const std::string& text,
                             bool clears = false) {
    std::vector<SubtitleCue> ended;
    lines.Add(t, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), clears, ended);
    return ended;
}

// Writes each cue as text@start-end; in the order received, so one string comparison checks texts,
// times and order together.
std::string Describe(const std::vector<SubtitleCue>& cues) {
    std::string s;
    for (const auto& c : cues) {
        s.append(c.text).append("@").append(std::to_string(c.start_ms)).append("-");
        s.append(std::to_string(c.end_ms)).append(";");
    }
    return s;
}

// A line's cue is known only when the line leaves, because its end is the time of the record that
// pushed it out: L0 arrives at 1000, and the twelfth record at 2100 closes it as 1000-2100.
TEST(PosLines, ElevenLinesShowAndTheOldestLeavesWhenAnotherArrives) {
    PosLines lines;
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(Add(lines, 1000 + 100 * i, std::string("L").append(std::to_string(i))).empty())
            << i;
    EXPECT_EQ(lines.Shown(), 11u);
    EXPECT_EQ(Describe(Add(lines, 2100, "L11")), "L0@1000-2100;");
    EXPECT_EQ(Describe(Add(lines, 2200, "L12")), "L1@1100-2200;");
    std::vector<SubtitleCue> rest;
    // Finish closes whatever still shows at the given time, oldest first, and leaves the display
    // empty. After L0 and L1 have gone, the eleven left are L2 to L12.
    lines.Finish(5000, rest);
    ASSERT_EQ(rest.size(), 11u);
    EXPECT_EQ(Describe({rest.front()}), "L2@1200-5000;");
    EXPECT_EQ(Describe({rest.back()}), "L12@2200-5000;");
    EXPECT_EQ(lines.Shown(), 0u);
}

TEST(PosLines, AKeyRecordClearsTheLinesAndOverlongRecordsAreNotShown) {
    PosLines lines;
    Add(lines, 100, "A");
    Add(lines, 200, "B");
    // Both lines on display end at the time of the clearing record, and that record is then the
    // one line shown.
    EXPECT_EQ(Describe(Add(lines, 300, "C", true)), "A@100-300;B@200-300;");
    // 257 bytes before the zero byte is too long; 256 is not; what follows a zero byte does not
    // count.
    EXPECT_TRUE(Add(lines, 400, std::string(257, 'x')).empty());
    EXPECT_EQ(lines.Shown(), 1u);
    // The length is measured up to the zero byte: 357 bytes are passed, 256 count, so the line is
    // accepted and the z bytes never reach the cue text.
    Add(lines, 500, std::string(256, 'y') + std::string(1, '\0') + std::string(100, 'z'));
    EXPECT_EQ(lines.Shown(), 2u);
    std::vector<SubtitleCue> rest;
    lines.Finish(900, rest);
    EXPECT_EQ(Describe(rest), "C@300-900;" + std::string(256, 'y') + "@500-900;");
}

TEST(PosLines, CuttingALongLineGivesPiecesThatAddUpToIt) {
    PosLines lines;
    Add(lines, 1000, "LONG");
    Add(lines, 4000, "LATE");
    std::vector<SubtitleCue> pieces;
    // The cut emits the part up to 3000 and lets the line go on with 3000 as its new start. The
    // pieces 1000-3000 and 3000-6000 meet without gap or overlap, and LATE, which began at 4000,
    // stays in one piece. Both calls append to the vector they are given.
    lines.CutBefore(3000, pieces);  // only the line that began before 3000
    EXPECT_EQ(Describe(pieces), "LONG@1000-3000;");
    EXPECT_EQ(lines.EarliestStart(), 3000);
    lines.Finish(6000, pieces);
    EXPECT_EQ(Describe(pieces), "LONG@1000-3000;LONG@3000-6000;LATE@4000-6000;");
}

TEST(PosLines, RecordTextIsUtf8LinesWithoutBlankOnes) {
    // The zero byte is appended as its own string because a literal converted to std::string would
    // end there. Trailing blanks and the blank line go, the inner tab stays, byte C9 becomes the
    // UTF-8 pair C3 89, the control byte 01 becomes a space, and the text after the zero is
    // ignored.
    const std::string raw =
        std::string("SUM\t 12.50  \r\n\r\nCAF\xC9\x01X\n") + std::string(1, '\0') + "after the end";
    EXPECT_EQ(PosRecordText(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()),
              "SUM\t 12.50\nCAF\xC3\x89 X");
}

TEST(Srt, CuesInTimeOrderNumberedWithHoursPast99) {
    // 3723004 ms is 3600000 + 120000 + 3000 + 4. The hours field has at least two digits but is
    // not cut to two, so 100 hours prints in full.
    EXPECT_EQ(SrtTime(3723004), "01:02:03,004");
    EXPECT_EQ(SrtTime(360000000), "100:00:00,000");
    // Cues with no duration or no text are left out before numbering, so the numbers run 1, 2, 3
    // without holes. The two cues starting at 2000 keep the order they were given in.
    const std::string srt = SrtDocument({{2000, 3000, "second"},
                                         {1000, 2500, "first\nline two"},
                                         {1500, 1500, "empty span"},
                                         {1600, 1700, ""},
                                         {2000, 2100, "same start"}});
    EXPECT_EQ(srt,
              "1\n00:00:01,000 --> 00:00:02,500\nfirst\nline two\n\n"
              "2\n00:00:02,000 --> 00:00:03,000\nsecond\n\n"
              "3\n00:00:02,000 --> 00:00:02,100\nsame start\n\n");
}

TEST(Manifest, RecordedTimesCarryIntoTheNextDayAndYear) {
    // The start is in seconds and the offset in milliseconds: 23:59:59 plus 1500 ms is half a
    // second into the new year.
    const std::int64_t start = tarnwell::ssf::WallClockSeconds(2026, 12, 31, 23, 59, 59);
    EXPECT_EQ(RecordedTimeText(start, 0), "2026-12-31 23:59:59.000");
    EXPECT_EQ(RecordedTimeText(start, 1500), "2027-01-01 00:00:00.500");
}

// Names with spaces, commas, quotes and backslashes: sha256sum reads the sums, run in the
// manifest's folder, and the tables read back as written.
TEST(Manifest, Sha256sumChecksItAndBothFilesReadBackAsWritten) {
    TempDir dir;
    const auto output = dir.Write("out, \"a\" b.mkv", Bytes(100000, 7));
    const auto oddName = dir.Write("back\\slash.mkv", Bytes{1, 2, 3});
    std::filesystem::create_directories(dir / "sources");
    const auto source = dir.Write("sources/10000000.ssf", Bytes(5000, 9));
    std::filesystem::create_directories(dir / "export");
    const auto base = dir / "export/out";
    // Both outputs move next to the manifest, since only files in its folder are listed by bare
    // name. The source stays outside to exercise the other form. From here on the old paths serve
    // only for their file names.
    std::filesystem::rename(output, dir / "export" / output.filename());
    std::filesystem::rename(oddName, dir / "export" / oddName.filename());
    const std::filesystem::path out1 = dir / "export" / output.filename();
    const std::filesystem::path out2 = dir / "export" / oddName.filename();

    std::vector<ExportedFrame> frames(2);
    frames[0] = {"2026-12-16 10:00:00.000",
                 SharedPath(source),
                 0,
                 true,
                 4,
                 Sha256::Of("abcd", 4),
                 SharedPath(out1),
                 1000,
                 Sha256::Of("efgh", 4)};
    // The -1 and the empty output hash must come back from the table as they are, not as 0 or a
    // parse error.
    frames[1] = {"2026-12-16 10:00:00.066", SharedPath(source), 66, false, 2,
                 Sha256::Of("xy", 2),       SharedPath(out2),   -1, ""};
    std::string error;
    ASSERT_TRUE(WriteManifest(base, {out1, out2}, {source}, frames, error)) << error;

    // The shell changes into the folder first because sha256sum resolves the bare names in the
    // list against its working directory.
    const auto check = tarnwell::test::RunShell(
        "cd " + (dir / "export").string() + " && sha256sum -c out.sha256", dir);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("out, \"a\" b.mkv: OK"), std::string::npos) << check.out;

    std::vector<ManifestEntry> entries;
    ASSERT_TRUE(ReadManifest(ManifestPath(base), entries, error)) << error;
    ASSERT_EQ(entries.size(), 3u);
    // Beside the manifest by name, elsewhere by the absolute path.
    EXPECT_EQ(entries[0].name, "out, \"a\" b.mkv");
    // The bare name is resolved against the manifest's folder when read, and the backslash in it
    // has to come back as a single character.
    EXPECT_EQ(entries[1].path, out2);
    EXPECT_EQ(entries[2].name, std::filesystem::weakly_canonical(source).string());
    std::string hash;
    ASSERT_TRUE(FileSha256(source, hash, error));
    EXPECT_EQ(entries[2].sha256, hash);

    std::vector<ExportedFrame> back;
    ASSERT_TRUE(ReadFramesCsv(FramesCsvPath(base), back, error)) << error;
    ASSERT_EQ(back.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i].recorded, frames[i].recorded);
        EXPECT_EQ(std::filesystem::weakly_canonical(back[i].source), source);
        EXPECT_EQ(back[i].time_ms, frames[i].time_ms);
        EXPECT_EQ(back[i].keyFrame, frames[i].keyFrame);
        EXPECT_EQ(back[i].size, frames[i].size);
        EXPECT_EQ(back[i].sha256, frames[i].sha256);
        EXPECT_EQ(std::filesystem::weakly_canonical(back[i].output), frames[i].output);
        EXPECT_EQ(back[i].outputTime_ms, frames[i].outputTime_ms);
        EXPECT_EQ(back[i].outputSha256, frames[i].outputSha256);
    }

    // A sum that does not match is what sha256sum reports, and a broken table is refused.
    std::ofstream(dir / "export" / output.filename(), std::ios::app) << "x";
    EXPECT_NE(tarnwell::test::RunShell(
                  "cd " + (dir / "export").string() + " && sha256sum -c out.sha256", dir)
                  .status,
              0);
    // The temporary stream closes at the end of the statement, so the row is on disk before the
    // next read. It has the full nine fields, and only the third is not a number. With the heading
    // as row 1 and the two frames as rows 2 and 3, it is row 4.
    std::ofstream(FramesCsvPath(base), std::ios::app) << "2026,a.ssf,notanumber,1,2,x,,,\n";
    EXPECT_FALSE(ReadFramesCsv(FramesCsvPath(base), back, error));
    EXPECT_NE(error.find("row 4"), std::string::npos) << error;
}

TEST(Sha256, KnownDigests) {
    // The second argument is the byte count, so the terminating zero of the literal is not hashed.
    // Both sums are the standard published ones, which ties the class to other tools rather than
    // to itself.
    EXPECT_EQ(Sha256::Of("", 0),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::Of("abc", 3),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace

namespace tarnwell::avi {
namespace {

// The hash of a backup file made from the runs its reader reads is the hash of the whole file,
// however the reads go: runs read again, a run that overlaps what was hashed, a gap (the rest
// then read by the hashing thread), the reader stopping early, two files one after the other.
TEST(SourceHashing, TheRunsAReaderReadsGiveTheWholeFilesHash) {
    test::TempDir dir;
    std::vector<std::uint8_t> a(700 * 1024 + 17), b(3000);
    // Adding i >> 9 changes the repeating 256-byte pattern from one 512-byte stretch to the next,
    // so hashing one stretch in place of its neighbour gives a different sum. The odd 17 bytes
    // leave a tail that fills no whole hash block.
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 13 + 5);
    const auto pathA = dir.Write("a.ssf", a);
    const auto pathB = dir.Write("b.ssf", b);
    struct Run {
        std::size_t offset, size;
    };
    // In the overlapping case the first run covers 0 to 1000, its repeat adds nothing, and the
    // third ends at 300500, so only its bytes from 1000 on are new. The last run lies wholly in
    // what was seen. In the gap case the bytes from 4096 to 9000 are never observed.
    const struct {
        const char* what;
        std::vector<Run> runs;  // of a.ssf, as read
    } cases[] = {
        {"read whole, in runs", {{0, 262144}, {262144, 262144}, {524288, a.size() - 524288}}},
        {"runs read again and overlapping", {{0, 1000}, {0, 1000}, {500, 300000}, {100, 50}}},
        {"the reader stops early", {{0, 40}, {40, 70000}}},
        {"a gap", {{0, 4096}, {9000, 10000}, {19000, 500}}},
        {"nothing read", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> stop{false};
        // The hashing refers to this flag rather than copying it, so the flag is declared first
        // and outlives it.
        SourceHashing hashing(stop);
        hashing.Begin(pathA);
        for (const Run& r : c.runs)
            hashing.Observe(std::int64_t(r.offset), a.data() + r.offset, r.size);
        // Beginning the second file is all that ends the first; no call says that its runs are
        // complete. Of b.ssf just 1000 of 3000 bytes are observed, so its remainder has to be read
        // from disk before Wait returns.
        hashing.Begin(pathB);
        hashing.Observe(0, b.data(), 1000);
        const KnownHashes hashes = hashing.Wait();
        ASSERT_EQ(hashes.size(), 2u);
        EXPECT_EQ(hashes.at(pathA), Sha256::Of(a.data(), a.size()));
        EXPECT_EQ(hashes.at(pathB), Sha256::Of(b.data(), b.size()));
    }
    // A stop leaves no hash that could be taken for a whole file's.
    std::atomic<bool> stop{false};
    SourceHashing hashing(stop);
    hashing.Begin(pathA);
    hashing.Observe(0, a.data(), 4096);
    stop.store(true);
    // Just 4096 of 716817 bytes were observed. Wait must leave the file out of the map altogether,
    // since a sum of the first part would look like any other.
    EXPECT_TRUE(hashing.Wait().empty());
}

}  // namespace
}  // namespace tarnwell::avi
