/*
 * Tests where a recording's key-frame index comes from and how a time is looked up in it.
 * LoadIndex may take the table embedded in the recording, read a companion beside it (.inx or
 * .idx), or build one by scanning the records and save it for the next open. The tests write
 * generated recordings and hand-made companions into a temporary directory, load them through
 * Opened and Load, and tell the source by Origin and by deliberately different entry counts. The
 * lookup tests load an index from a companion alone and compare FindEntry with worked cases and a
 * linear search.
 */
#include "ssf/index/frame_index.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "ssf/format/bytes.h"
#include "ssf/format/container_layout.h"
#include "ssf/format/header_chunks.h"
#include "ssf/texts.h"
#include "ssfgen/ssf_writer.h"
#include "support/temp_dir.h"

namespace tarnwell::ssf {
namespace {

using ssfgen::FileHeaderSpec;
using ssfgen::SsfWriter;
using test::TempDir;

FileHeaderSpec Spec(int version, bool embedded) {
    FileHeaderSpec spec;
    spec.version = version;
    spec.video = ssfgen::VideoInfo{};
    spec.index = embedded ? ssfgen::IndexPlacement::kEmbedded : ssfgen::IndexPlacement::kNone;
    return spec;
}

// `keys` key frames 40 ms apart, each followed by two other frames.
std::vector<std::uint8_t> KeyFrameFile(int version, bool embedded, int keys,
                                       std::vector<ssfgen::IndexEntry>* entries = nullptr) {
    SsfWriter w(Spec(version, embedded));
    for (int i = 0; i < keys; ++i) {
        // Frames lie 40 ms apart, so key frames come every 120 ms: key frame 2 is at 240, followed
        // by frames at 280 and 320.
        const auto t = static_cast<std::uint32_t>(i * 120);
        w.AddUnit(0, t, true, std::vector<std::uint8_t>(12, 1));
        w.AddUnit(0, t + 40, false, std::vector<std::uint8_t>(6, 2));
        w.AddUnit(0, t + 80, false, std::vector<std::uint8_t>(6, 3));
    }
    auto bytes = w.Finish();
    if (entries) *entries = w.KeyFrames();
    return bytes;
}

// Works out from the bytes where the records begin, which LoadIndex has to be told. It reads bytes
// 36 to 39, so the input must hold at least 40.
std::uint32_t FirstRecordOffset(const std::vector<std::uint8_t>& bytes) {
    return static_cast<std::uint32_t>(kFirstChunkOffset + LoadU32(bytes.data() + 36));
}

// The file is declared first, so it is destroyed after the index that was loaded from it.
struct Opened {
    PosixFile file;
    FrameIndex index;
};

// A failed open returns from this helper alone and leaves the index unloaded. The outcome of
// LoadIndex is not checked here; callers judge it by Origin, Count or ErrorText.
void Load(Opened& o, const std::filesystem::path& p, bool preferCompanion, int version) {
    ASSERT_TRUE(o.file.Open(p));
    const auto bytes = test::ReadAll(p);
    o.index.LoadIndex(o.file, p, preferCompanion, FirstRecordOffset(bytes), version);
}

// Entries take eight bytes, an offset and then a time, with times 10 ms apart. The optional head
// adds ten bytes, so 100 entries make 800 bytes without it and 810 with it.
std::vector<std::uint8_t> EntryBytes(int count, std::uint32_t firstTime, bool head,
                                     std::size_t extra = 0) {
    std::vector<std::uint8_t> out;
    if (head) {
        out.resize(10, 0);
        StoreU32(out.data(), kTagIndexBlock);
        // The count sits at byte 8 and has 16 bits; bytes 4 to 7 stay zero.
        StoreU16(out.data() + 8, static_cast<std::uint16_t>(count));
    }
    for (int i = 0; i < count; ++i) {
        std::uint8_t e[8];
        StoreU32(e, 1000 + static_cast<std::uint32_t>(i));
        StoreU32(e + 4, firstTime + static_cast<std::uint32_t>(i) * 10);
        out.insert(out.end(), e, e + 8);
    }
    out.insert(out.end(), extra, 0xEE);
    return out;
}

TEST(FrameIndex, EmbeddedOrCompanionByPreference) {
    TempDir dir;
    std::vector<ssfgen::IndexEntry> written;
    const auto p = dir.Write("a.ssf", KeyFrameFile(30, true, 120, &written));
    // Seven entries starting at 5000 ms against 120 embedded ones starting at 0: count and first
    // time show which table was used.
    dir.Write("a.inx", EntryBytes(7, 5000, false));
    {
        Opened o;
        Load(o, p, false, 30);
        EXPECT_EQ(o.index.Origin(), IndexOrigin::kEmbedded);
        ASSERT_EQ(o.index.Count(), 120u);
        EXPECT_EQ(o.index.Entries()[119].offset, written[119].offset);
        EXPECT_EQ(o.index.Entries()[119].time_ms, 119u * 120);
    }
    {
        Opened o;
        Load(o, p, true, 30);
        EXPECT_EQ(o.index.Origin(), IndexOrigin::kInx);
        ASSERT_EQ(o.index.Count(), 7u);
        EXPECT_EQ(o.index.Entries()[0].time_ms, 5000u);
    }
}

TEST(FrameIndex, CompanionFileForms) {
    struct Case {
        const char* name;
        const char* ext;
        std::vector<std::uint8_t> bytes;
        std::size_t count;
    };
    // An idx here is a 294-byte head with the count at byte 8, then 16-byte entries whose first
    // eight bytes hold offset and time. Three entries make 342 bytes; the damaged copy has 326 but
    // still states three.
    std::vector<std::uint8_t> idx(294, 0);
    StoreU16(idx.data() + 8, 3);
    for (int i = 0; i < 3; ++i) {
        std::uint8_t e[16] = {};
        StoreU32(e, 500 + static_cast<std::uint32_t>(i));
        StoreU32(e + 4, 70 + static_cast<std::uint32_t>(i));
        idx.insert(idx.end(), e, e + 16);
    }
    // An idx stating three entries but holding two is damaged, not a shorter index.
    const std::vector<std::uint8_t> shortIdx(idx.begin(), idx.end() - 16);
    // The size alone has to reveal the form of an inx. 800 bytes divide into 100 entries, 810 are
    // a head and 100 entries, and 805 give 100 entries with five bytes left over.
    const std::vector<Case> cases = {
        {"inx of 810 bytes with the head", "inx", EntryBytes(100, 0, true), 100},
        {"idx shorter than its stated table is rejected", "idx", shortIdx, 0},
        {"inx of 800 bytes without", "inx", EntryBytes(100, 0, false), 100},
        {"trailing bytes dropped", "inx", EntryBytes(100, 0, false, 5), 100},
        {"idx", "idx", idx, 3},
        {"empty inx is rejected", "inx", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // A file without an embedded index and whose build finds nothing: only the companion
        // counts.
        const auto p = dir.Write("b.ssf", SsfWriter(Spec(30, false)).Finish());
        dir.Write(std::string("b.") + c.ext, c.bytes);
        Opened o;
        // Keeps a build that follows a rejected companion from saving a file of its own.
        o.index.SetCompanionWrites(false);
        Load(o, p, false, 30);
        EXPECT_EQ(o.index.Count(), c.count);
        // Three entries occur in the idx row alone, so the count picks out that row. Its last
        // entry has offset 500 + 2 and time 70 + 2.
        if (c.count == 3) {
            EXPECT_EQ(o.index.Origin(), IndexOrigin::kIdx);
            EXPECT_EQ(o.index.Entries()[2].offset, 502u);
            EXPECT_EQ(o.index.Entries()[2].time_ms, 72u);
        }
    }
}

TEST(FrameIndex, BuildSavesACompanionThatTheNextOpenUses) {
    TempDir dir;
    for (int version : {15, 30}) {
        SCOPED_TRACE(version);
        // Four units give two entries: the second key frame repeats time 0 and the third unit is
        // not a key frame, which leaves the entries at 0 and 500 ms.
        SsfWriter w(Spec(version, false));
        w.AddUnit(0, 0, true, {1, 2, 3});
        w.AddUnit(0, 0, true, {4, 5});  // the same time again: one entry, for the first
        w.AddUnit(1, 10, false, {6});
        w.AddUnit(0, 500, true, {7});
        const auto bytes = w.Finish();
        // Appended, not "c" + std::to_string(...): GCC 12 at -O3 reports a false -Wrestrict
        // for operator+ on a temporary string.
        std::string name = "c";
        name += std::to_string(version);
        name += ".ssf";
        const auto p = dir.Write(name, bytes);
        int progressCalls = 0;
        {
            Opened o;
            o.index.SetProgress([&](int) { ++progressCalls; });
            Load(o, p, false, version);
            EXPECT_EQ(o.index.Origin(), IndexOrigin::kBuilt);
            ASSERT_EQ(o.index.Count(), 2u);
            EXPECT_EQ(o.index.Entries()[0].offset, FirstRecordOffset(bytes));
            EXPECT_EQ(o.index.Entries()[1].time_ms, 500u);
        }
        EXPECT_GT(progressCalls, 0);
        const auto inx = CompanionIndexPath(p, "inx");
        ASSERT_TRUE(std::filesystem::exists(inx));
        // Two entries of eight bytes: a saved companion has no head.
        EXPECT_EQ(std::filesystem::file_size(inx), 16u);
        EXPECT_FALSE(std::filesystem::exists(inx.string() + ".tmp"));
        Opened again;
        Load(again, p, false, version);
        EXPECT_EQ(again.index.Origin(), IndexOrigin::kInx);
        EXPECT_EQ(again.index.Count(), 2u);
    }
}

TEST(FrameIndex, BuildStopsAtTheLimitAndWritesNothingWhenNotAllowed) {
    TempDir dir;
    SsfWriter w(Spec(30, false));
    // The times differ on purpose. Key frames with equal times share one entry, and the build
    // would then end below the limit instead of being cut off by it.
    for (std::uint32_t i = 0; i < kMaxBuiltEntries + 5; ++i) w.AddUnit(0, i, true, {1});
    const auto p = dir.Write("d.ssf", w.Finish());
    Opened o;
    o.index.SetCompanionWrites(false);
    Load(o, p, false, 30);
    EXPECT_EQ(o.index.Count(), kMaxBuiltEntries);
    EXPECT_EQ(o.index.Head().count, kMaxBuiltEntries);
    EXPECT_FALSE(std::filesystem::exists(CompanionIndexPath(p, "inx")));
}

TEST(FrameIndex, UnreadableCompanionLeavesNoIndex) {
    TempDir dir;
    const auto p = dir.Write("e.ssf", KeyFrameFile(30, false, 3));
    // The directory takes the companion's name, so it is found but cannot be read. The load must
    // then end with an error and no index, rather than fall back to building one from the three
    // key frames.
    std::filesystem::create_directory(dir / "e.inx");  // exists, cannot be read as a file
    Opened o;
    Load(o, p, false, 30);
    EXPECT_TRUE(o.index.Empty());
    EXPECT_FALSE(o.index.ErrorText().empty());
    EXPECT_STREQ(o.index.ErrorText().c_str(), kTextFileOpenFailure) << "the file source's text";
}

// Mount points of read-only directory mounts on this machine.
std::vector<std::filesystem::path> ReadOnlyMounts() {
    std::vector<std::filesystem::path> out;
    std::ifstream info("/proc/self/mountinfo");
    std::string line;
    while (std::getline(info, line)) {
        std::istringstream fields(line);
        std::string id, parent, dev, root, mountPoint, options;
        fields >> id >> parent >> dev >> root >> mountPoint >> options;
        // The sixth field holds the mount's options. Matching "ro" alone or "ro," at the start
        // accepts "ro,relatime" without accepting a longer word that merely begins with ro.
        if ((options == "ro" || options.rfind("ro,", 0) == 0) &&
            std::filesystem::is_directory(mountPoint)) {
            out.emplace_back(mountPoint);
        }
    }
    return out;
}

// A table built while the recorder is still appending ends at the file's end of that moment; a
// saved one would keep the end time and seeks there after the file has grown.
TEST(FrameIndex, AGrowingFileGetsNoCompanionAndAnOlderCompanionIsRebuilt) {
    for (int version : {15, 30}) {
        SCOPED_TRACE(version);
        TempDir dir;
        const auto p = dir.Write("g.ssf", KeyFrameFile(version, false, 3));
        const auto inx = CompanionIndexPath(p, "inx");
        {
            // Opening for append adds no bytes, so the recording still has its three key frames.
            // The open writer by itself must keep the built table from being saved.
            std::ofstream writer(p, std::ios::app | std::ios::binary);  // still being written
            ASSERT_TRUE(writer.is_open());
            Opened o;
            Load(o, p, true, version);
            EXPECT_EQ(o.index.Origin(), IndexOrigin::kBuilt);
            EXPECT_EQ(o.index.Count(), 3u);
            EXPECT_FALSE(std::filesystem::exists(inx));
        }
        {
            Opened o;  // finished now: the build is saved
            Load(o, p, true, version);
            EXPECT_EQ(o.index.Count(), 3u);
            ASSERT_TRUE(std::filesystem::exists(inx));
        }
        // The file grew after its companion was saved (a copy that went on, or a table saved by
        // an older version of this program while the recording ran).
        dir.Write("g.ssf", KeyFrameFile(version, false, 8));
        for (bool preferCompanion : {true, false}) {
            SCOPED_TRACE(preferCompanion);
            // UTIME_OMIT leaves the access time alone; the modification time goes far into the
            // past. This is done inside the loop because the first pass saves a rebuilt companion
            // with a fresh time, which the second pass has to age again.
            timespec old[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, inx.c_str(), old, 0), 0);
            Opened o;
            Load(o, p, preferCompanion, version);
            // An outdated companion must be passed over whether or not companions are preferred.
            EXPECT_EQ(o.index.Origin(), IndexOrigin::kBuilt);
            EXPECT_EQ(o.index.Count(), 8u);
        }
        Opened again;  // the rebuilt table replaced the old one
        Load(again, p, true, version);
        EXPECT_EQ(again.index.Origin(), IndexOrigin::kInx);
        EXPECT_EQ(again.index.Count(), 8u);
    }
}

TEST(FrameIndex, CompanionsAreNotWrittenOnReadOnlyVolumes) {
    // The recording named here need not exist; the question is whether a companion could be
    // created beside it. This check runs even on machines where the rest is skipped.
    EXPECT_TRUE(CanWriteCompanion(std::filesystem::temp_directory_path() / "x.ssf"));
    const auto mounts = ReadOnlyMounts();
    if (mounts.empty()) GTEST_SKIP() << "no read-only mount on this machine";
    for (const auto& m : mounts) EXPECT_FALSE(CanWriteCompanion(m / "x.ssf")) << m;
}

// Offsets are 100 plus the entry number, so an offset identifies its entry. The directory is gone
// once the function returns, so the index must work from memory by then.
FrameIndex IndexOf(const std::vector<std::uint32_t>& times) {
    TempDir dir;
    std::vector<std::uint8_t> inx;
    for (std::size_t i = 0; i < times.size(); ++i) {
        std::uint8_t e[8];
        StoreU32(e, 100 + static_cast<std::uint32_t>(i));
        StoreU32(e + 4, times[i]);
        inx.insert(inx.end(), e, e + 8);
    }
    dir.Write("f.inx", inx);
    FrameIndex index;
    // No f.ssf is created: the path merely leads to f.inx beside it.
    index.LoadIndexFile(dir / "f.ssf", true);
    return index;
}

TEST(FrameIndex, FindEntryTakesTheNearestAndTiesGoEarlier) {
    const FrameIndex index = IndexOf({0, 2000, 4000});
    struct Case {
        std::uint32_t time;
        std::uint32_t end;
        int entry;
    };
    // At 2900 the distances are 900 and 1100, so entry 1 wins; at 3100 they are 1100 and 900, so
    // entry 2 does. 3000 is a tie and goes to the earlier entry. The end value must not change the
    // answer: 3100 gives entry 2 with 4000 and with 60000, and an end of 0 still works.
    const Case cases[] = {{2900, 4000, 1}, {3000, 4000, 1}, {3100, 4000, 2},
                          {0, 4000, 0},    {2000, 6000, 1}, {9999, 6000, 2},
                          {1000, 0, 0},    {1001, 4000, 1}, {3100, 60000, 2}};
    for (const Case& c : cases) {
        const auto found = index.FindEntry(c.time, c.end, 40);
        EXPECT_EQ(found.entry, c.entry) << c.time << " end " << c.end;
        EXPECT_EQ(found.offset, 100u + static_cast<std::uint32_t>(c.entry));
    }
    // A time before the first entry gives the first entry.
    const FrameIndex later = IndexOf({500, 800});
    EXPECT_EQ(later.FindEntry(100, 1000, 40).entry, 0);
}

TEST(FrameIndex, FindEntryAgreesWithABruteForceSearch) {
    // The fixed seed makes a failing trial repeatable.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<std::uint32_t> times;
        std::uint32_t t = rng() % 500;
        const int n = 2 + static_cast<int>(rng() % 200);
        for (int i = 0; i < n; ++i) {
            times.push_back(t);
            // The added 1 keeps times strictly increasing, so no two entries are equally good
            // merely because they share a time.
            t += 1 + rng() % 3000;
        }
        const FrameIndex index = IndexOf(times);
        const std::uint32_t end = times.back() + rng() % 2000;
        for (int q = 0; q < 200; ++q) {
            // Queries reach up to 999 ms beyond end, which covers times after the last entry.
            const std::uint32_t time = rng() % (end + 1000);
            int best = 0;
            for (int i = 1; i < n; ++i) {
                // Widened before subtracting: in 32-bit unsigned arithmetic an entry earlier than
                // the query would wrap to a huge distance.
                const auto di =
                    std::llabs(static_cast<long long>(times[static_cast<std::size_t>(i)]) - time);
                const auto db = std::llabs(
                    static_cast<long long>(times[static_cast<std::size_t>(best)]) - time);
                // Strictly less keeps the earlier entry on a tie, the same rule that FindEntry
                // follows.
                if (di < db) best = i;
            }
            ASSERT_EQ(index.FindEntry(time, end, 40).entry, best) << "time " << time;
        }
    }
}

}  // namespace
}  // namespace tarnwell::ssf
