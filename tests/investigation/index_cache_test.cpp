// The index cache: entries used only when intact and built from the backup as it is now, rebuilt
// otherwise, kept within a size bound, never made for a protected recording.

#include "investigation/index_cache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>

#include "export/texts.h"
#include "investigation/index_format.h"
#include "investigation/scene_files.h"
#include "ssf/texts.h"
#include "ssfgen/protection.h"
#include "support/temp_dir.h"

namespace {

using tarnwell::investigation::BackupIdentity;
using tarnwell::investigation::CachedFileIndex;
using tarnwell::investigation::FileIndex;
using tarnwell::investigation::IndexCache;
using tarnwell::test::ReadAll;
using tarnwell::test::TempDir;

// Compares field by field, with the POS lines and motion pictures matched in order, so two indexes
// with the same items in another order count as different.
bool SameIndex(const FileIndex& a, const FileIndex& b) {
    auto posEqual = [](const auto& x, const auto& y) {
        return x.time_ms == y.time_ms && x.text == y.text;
    };
    auto motionEqual = [](const auto& x, const auto& y) {
        return x.time_ms == y.time_ms && x.cells == y.cells;
    };
    // The four-iterator form of std::equal also returns false when the lengths differ, so a lost
    // last item is a mismatch and not a read past the end.
    return a.channel == b.channel && a.start_s == b.start_s && a.width == b.width &&
           a.height == b.height && a.perSecond == b.perSecond && a.quietLevel == b.quietLevel &&
           a.picturesDecoded == b.picturesDecoded && a.videoFrames == b.videoFrames &&
           a.motionAnalysed == b.motionAnalysed && a.readError == b.readError &&
           std::equal(a.pos.begin(), a.pos.end(), b.pos.begin(), b.pos.end(), posEqual) &&
           std::equal(a.motion.begin(), a.motion.end(), b.motion.begin(), b.motion.end(),
                      motionEqual);
}

// One 15-second recording is generated for the whole suite and shared by the tests, so none may
// change it; the test that alters a backup works on its own copy.
class IndexCacheTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<TempDir>();
        std::filesystem::create_directories(*s_dir / "backup");
        tarnwell::test::WriteScene(*s_dir / "backup/10000000.ssf", 15);
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    // Valid only between SetUpTestSuite and TearDownTestSuite, as it dereferences s_dir.
    static std::filesystem::path Backup() { return *s_dir / "backup/10000000.ssf"; }

    static std::unique_ptr<TempDir> s_dir;
};
std::unique_ptr<TempDir> IndexCacheTest::s_dir;

TEST_F(IndexCacheTest, AnEntryReadsBackAsTheIndexItWasMadeFrom) {
    FileIndex built;
    std::string error;
    ASSERT_TRUE(tarnwell::investigation::BuildFileIndex(Backup(), std::nullopt, {}, built, error));
    ASSERT_FALSE(built.motion.empty());
    // A picture with every cell set keeps them all.
    built.motion.back().cells.fill(200);
    // Made-up values, unrelated to Backup(), so readId can match only if the identity travels
    // through the serialized bytes.
    const BackupIdentity id{"/some/where/10000000.ssf", 123, 456};
    BackupIdentity readId;
    FileIndex read;
    ASSERT_TRUE(tarnwell::investigation::DeserializeIndex(
        tarnwell::investigation::SerializeIndex(id, built), readId, read));
    EXPECT_EQ(readId, id);
    EXPECT_TRUE(SameIndex(read, built));
}

// Each way an entry can go wrong makes the next query build the index again and replace the
// entry; the query after that uses it.
TEST_F(IndexCacheTest, DamagedTruncatedForeignAndStaleEntriesAreRebuilt) {
    // The spoiler gets both paths because an entry can become unusable from either side: its own
    // bytes change, or the backup it was built from does.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& entry, const std::filesystem::path& copy)>
            spoil;
    };
    // Truncating on open keeps no old tail when the changed bytes are fewer. The stream is a
    // temporary, so it is flushed and closed before the next query opens the entry.
    auto rewrite = [](const std::filesystem::path& p,
                      const std::function<void(std::vector<std::uint8_t>&)>& change) {
        std::vector<std::uint8_t> bytes = ReadAll(p);
        change(bytes);
        std::ofstream(p, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    };
    const Case cases[] = {
        {"damaged",
         [&](auto& entry, auto&) { rewrite(entry, [](auto& b) { b[b.size() / 2] ^= 0x10; }); }},
        {"truncated",
         [&](auto& entry, auto&) { rewrite(entry, [](auto& b) { b.resize(b.size() / 2); }); }},
        {"empty", [&](auto& entry, auto&) { rewrite(entry, [](auto& b) { b.clear(); }); }},
        {"other version", [&](auto& entry, auto&) { rewrite(entry, [](auto& b) { b[8] = 99; }); }},
        {"foreign",
         [&](auto& entry, auto& copy) {
             // The recording's own bytes take the entry's place, so the cache finds a file that
             // was never an index.
             std::filesystem::copy_file(copy, entry,
                                        std::filesystem::copy_options::overwrite_existing);
         }},
        {"stale",
         [&](auto&, auto& copy) {
             // The entry stays intact here; only the backup's modification time moves. Its content
             // is the same, so the rebuilt index must still equal the first.
             std::filesystem::last_write_time(
                 copy, std::filesystem::last_write_time(copy) + std::chrono::seconds(5));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each case makes the first query start with an empty cache.
        TempDir dir;
        const std::filesystem::path copy = dir / "10000000.ssf";
        std::filesystem::copy_file(Backup(), copy);
        IndexCache cache(dir / "cache");
        FileIndex first, again;
        std::string error;
        // Starts as true so that the expected miss below proves the call wrote the flag.
        bool hit = true;
        ASSERT_TRUE(CachedFileIndex(copy, std::nullopt, &cache, {}, first, error, &hit)) << error;
        EXPECT_FALSE(hit);
        // A hit before spoiling shows that the entry works, so the later miss can be put down to
        // the spoiling.
        ASSERT_TRUE(CachedFileIndex(copy, std::nullopt, &cache, {}, again, error, &hit));
        EXPECT_TRUE(hit);
        BackupIdentity id;
        ASSERT_TRUE(IndexCache::IdentityOf(copy, id));
        // The path is worked out before the spoiling, since the stale case changes the backup's
        // modification time.
        const std::filesystem::path entry = cache.EntryPath(id);
        ASSERT_TRUE(std::filesystem::exists(entry));

        c.spoil(entry, copy);
        ASSERT_TRUE(CachedFileIndex(copy, std::nullopt, &cache, {}, again, error, &hit));
        EXPECT_FALSE(hit);
        EXPECT_TRUE(SameIndex(again, first));
        ASSERT_TRUE(CachedFileIndex(copy, std::nullopt, &cache, {}, again, error, &hit));
        EXPECT_TRUE(hit);
        EXPECT_TRUE(SameIndex(again, first));
        // A single file left means the rebuild replaced the bad entry instead of adding one beside
        // it, also where the backup itself changed.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "cache"),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

// Past the bound the entries used least recently go; the newest stays.
TEST_F(IndexCacheTest, TheLeastRecentlyUsedEntriesGoPastTheBound) {
    TempDir dir;
    FileIndex index;
    std::string error;
    ASSERT_TRUE(tarnwell::investigation::BuildFileIndex(Backup(), std::nullopt, {}, index, error));
    const BackupIdentity a{"/a.ssf", 1, 1}, b{"/b.ssf", 1, 1}, c{"/c.ssf", 1, 1}, d{"/d.ssf", 1, 1};
    // The four identities differ by one letter of the path, so one entry's size serves for all.
    // With 1000 bytes an entry the bound is 3500: three fit, a fourth makes 4000, and dropping one
    // brings it back to 3000.
    const std::uint64_t entrySize = tarnwell::investigation::SerializeIndex(a, index).size();
    IndexCache cache(dir / "cache", entrySize * 3 + entrySize / 2);
    for (const BackupIdentity& id : {a, b, c}) ASSERT_TRUE(cache.Store(id, index));
    // Used in the order b, c, a.
    const auto now = std::filesystem::file_time_type::clock::now();
    // The file times stand for the last use. They are set by hand because stores in quick
    // succession could get times too close to order.
    std::filesystem::last_write_time(cache.EntryPath(b), now - std::chrono::seconds(30));
    std::filesystem::last_write_time(cache.EntryPath(c), now - std::chrono::seconds(20));
    std::filesystem::last_write_time(cache.EntryPath(a), now - std::chrono::seconds(10));
    // The fourth store goes over the bound, and b must go because its time is the oldest, although
    // a was stored first.
    ASSERT_TRUE(cache.Store(d, index));
    EXPECT_FALSE(cache.Load(b).has_value());
    for (const BackupIdentity& id : {a, c, d}) EXPECT_TRUE(cache.Load(id).has_value()) << id.path;

    // No entry fits in one byte, yet the one just stored must stay and only the earlier one goes.
    IndexCache tiny(dir / "tiny", 1);
    ASSERT_TRUE(tiny.Store(a, index));
    ASSERT_TRUE(tiny.Store(b, index));
    EXPECT_FALSE(tiny.Load(a).has_value());
    EXPECT_TRUE(tiny.Load(b).has_value());
}

// A protected recording is checked first and never cached, with its password or without.
TEST_F(IndexCacheTest, AProtectedRecordingIsNeverCached) {
    TempDir dir;
    tarnwell::ssfgen::FileHeaderSpec header;
    header.encryptionMode = 0x92;
    header.cipherKey = {0x0A, 0x0B, 0x0C, 0x0D};
    header.password = tarnwell::ssfgen::MakePasswordInfo("s3cret", true, header.cipherKey);
    tarnwell::ssfgen::ContentSpec content;
    content.video = tarnwell::ssfgen::VideoEncoderSpec{};
    content.posEvery_ms = 500;
    const auto file = tarnwell::ssfgen::GenerateFile(dir / "locked.ssf", header, content);
    IndexCache cache(dir / "cache");
    FileIndex index;
    std::string error;
    // The two refusals must carry different texts, so a missing password can be told from a wrong
    // one.
    EXPECT_FALSE(CachedFileIndex(file.path, std::nullopt, &cache, {}, index, error));
    EXPECT_EQ(error, tarnwell::avi::kTextPasswordRequired);
    EXPECT_FALSE(CachedFileIndex(file.path, std::string("wrong"), &cache, {}, index, error));
    EXPECT_EQ(error, tarnwell::ssf::kTextPasswordIncorrect);
    bool hit = true;
    ASSERT_TRUE(CachedFileIndex(file.path, std::string("s3cret"), &cache, {}, index, error, &hit));
    EXPECT_FALSE(hit);
    // The POS lines show that the recording was really read, so the missing cache below does not
    // come from a failed build.
    EXPECT_EQ(index.pos.size(), 4u);
    // Not even the directory may exist: neither constructing the cache nor the three queries may
    // leave anything on disk.
    EXPECT_FALSE(std::filesystem::exists(dir / "cache"));
}

}  // namespace
