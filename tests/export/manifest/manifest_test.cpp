// The hash manifest, checked with `sha256sum -c`; SHA-256; the hash of a backup file made from
// the runs its reader reads.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "export/manifest/frame_manifest.h"
#include "export/manifest/sha256.h"
#include "export/manifest/source_hashing.h"
#include "ssf/search/file_time_range.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace tarnwell::manifest {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::TempDir;

TEST(Manifest, RecordedTimesCarryIntoTheNextDayAndYear) {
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
    frames[1] = {"2026-12-16 10:00:00.066", SharedPath(source), 66, false, 2,
                 Sha256::Of("xy", 2),       SharedPath(out2),   -1, ""};
    std::string error;
    ASSERT_TRUE(WriteManifest(base, {out1, out2}, {source}, frames, error)) << error;

    const auto check = tarnwell::test::RunShell(
        "cd " + (dir / "export").string() + " && sha256sum -c out.sha256", dir);
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("out, \"a\" b.mkv: OK"), std::string::npos) << check.out;

    std::vector<ManifestEntry> entries;
    ASSERT_TRUE(ReadManifest(ManifestPath(base), entries, error)) << error;
    ASSERT_EQ(entries.size(), 3u);
    // Beside the manifest by name, elsewhere by the absolute path.
    EXPECT_EQ(entries[0].name, "out, \"a\" b.mkv");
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
    std::ofstream(FramesCsvPath(base), std::ios::app) << "2026,a.ssf,notanumber,1,2,x,,,\n";
    EXPECT_FALSE(ReadFramesCsv(FramesCsvPath(base), back, error));
    EXPECT_NE(error.find("row 4"), std::string::npos) << error;
}

// A cut-short export's notes: one comment line per file, which `sha256sum -c --strict` passes
// over, read back with every field, whatever the file's name holds (a backslash, a line feed,
// "; file "); an export that wrote no frame says "written nothing".
TEST(Manifest, CutShortNotesReadBackAndSha256sumPassesThemOver) {
    TempDir dir;
    const auto plain = dir.Write("cut.avi", Bytes(2000, 1));
    const auto odd = dir.Write("a\\b\nc; file d.avi", Bytes(100, 2));
    const auto source = dir.Write("10000000.ssf", Bytes(500, 3));
    const std::int64_t start = tarnwell::ssf::WallClockSeconds(2026, 12, 31, 23, 59, 59);
    std::vector<ExportedFrame> frames(2);
    frames[0].recorded = "2027-01-01 00:00:00.500";
    frames[1].recorded = "2026-12-31 23:59:59.900";
    for (auto& f : frames) {
        f.source = SharedPath(source);
        f.sha256 = Sha256::Of("ab", 2);
        f.output = SharedPath(plain);
    }
    std::vector<CutShort> notes = CutShortNotes("cancelled", start, 0, 10999, {plain, odd}, frames);
    const std::vector<CutShort> none = CutShortNotes("read error", start, 1000, 1999, {odd}, {});
    notes.insert(notes.end(), none.begin(), none.end());
    std::string error;
    const auto base = dir / "cut";
    ASSERT_TRUE(WriteManifest(base, {plain, odd}, {source}, frames, error, {}, notes)) << error;

    const auto check = tarnwell::test::RunShell(
        "cd " + dir.Path().string() + " && sha256sum -c --strict cut.sha256", dir);
    EXPECT_EQ(check.status, 0) << check.out << check.err;

    std::vector<ManifestEntry> entries;
    std::vector<CutShort> back;
    ASSERT_TRUE(ReadManifest(ManifestPath(base), entries, error, &back)) << error;
    EXPECT_EQ(entries.size(), 3u);
    struct Want {
        const char* reason;
        const char* requestedStart;
        const char* requestedEnd;
        const char* writtenStart;
        const char* writtenEnd;
        std::filesystem::path file;
    };
    const Want want[] = {
        {"cancelled", "2026-12-31 23:59:59.000", "2027-01-01 00:00:09.999",
         "2026-12-31 23:59:59.900", "2027-01-01 00:00:00.500", plain},
        {"cancelled", "2026-12-31 23:59:59.000", "2027-01-01 00:00:09.999",
         "2026-12-31 23:59:59.900", "2027-01-01 00:00:00.500", odd},
        {"read error", "2027-01-01 00:00:00.000", "2027-01-01 00:00:00.999", "", "", odd},
    };
    ASSERT_EQ(back.size(), std::size(want));
    for (std::size_t i = 0; i < back.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i].reason, want[i].reason);
        EXPECT_EQ(back[i].requestedStart, want[i].requestedStart);
        EXPECT_EQ(back[i].requestedEnd, want[i].requestedEnd);
        EXPECT_EQ(back[i].writtenStart, want[i].writtenStart);
        EXPECT_EQ(back[i].writtenEnd, want[i].writtenEnd);
        EXPECT_EQ(back[i].file, want[i].file);
    }
    EXPECT_EQ(CutShortLine(back[2], "x.mkv"),
              "# partial export: read error; requested 2027-01-01 00:00:00.000 ~ "
              "2027-01-01 00:00:00.999; written nothing; file x.mkv");

    // Without notes the manifest is what it always was: no comment line.
    ASSERT_TRUE(WriteManifest(base, {plain}, {source}, frames, error)) << error;
    ASSERT_TRUE(ReadManifest(ManifestPath(base), entries, error, &back)) << error;
    EXPECT_TRUE(back.empty());
    std::ifstream in(ManifestPath(base));
    EXPECT_NE(in.get(), '#');
}

TEST(Sha256, KnownDigests) {
    EXPECT_EQ(Sha256::Of("", 0),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256::Of("abc", 3),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// The hash of a backup file made from the runs its reader reads is the hash of the whole file,
// however the reads go: runs read again, a run that overlaps what was hashed, a gap (the rest
// then read by the hashing thread), the reader stopping early, two files one after the other.
TEST(SourceHashing, TheRunsAReaderReadsGiveTheWholeFilesHash) {
    test::TempDir dir;
    std::vector<std::uint8_t> a(700 * 1024 + 17), b(3000);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 13 + 5);
    const auto pathA = dir.Write("a.ssf", a);
    const auto pathB = dir.Write("b.ssf", b);
    struct Run {
        std::size_t offset, size;
    };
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
        SourceHashing hashing(stop);
        hashing.Begin(pathA);
        for (const Run& r : c.runs)
            hashing.Observe(std::int64_t(r.offset), a.data() + r.offset, r.size);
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
    EXPECT_TRUE(hashing.Wait().empty());
}

}  // namespace
}  // namespace tarnwell::manifest
