// Several backups indexed at once on worker threads through one cache, with entries evicted
// while others are stored: every thread gets the index a build alone gives, twice over (built,
// then from the cache where the entry survived), and the cache holds only whole entries.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "investigation/index_cache.h"
#include "investigation/index_format.h"
#include "investigation/scene_files.h"
#include "support/temp_dir.h"

namespace {

using tarnwell::investigation::CachedFileIndex;
using tarnwell::investigation::FileIndex;
using tarnwell::investigation::IndexCache;
using tarnwell::test::TempDir;

TEST(ParallelBuild, WorkersShareOneCache) {
    TempDir dir;
    const auto first = tarnwell::test::WriteScene(dir / "backup/10000000.ssf", 14);
    constexpr int kFiles = 4;
    std::vector<std::filesystem::path> files{first.path};
    for (int i = 1; i < kFiles; ++i) {
        files.push_back(dir / ("backup/1000000" + std::to_string(i) + ".ssf"));
        std::filesystem::copy_file(first.path, files.back());
    }
    FileIndex alone;
    std::string error;
    ASSERT_TRUE(
        tarnwell::investigation::BuildFileIndex(first.path, std::nullopt, {}, alone, error));
    const tarnwell::investigation::BackupIdentity id{"/x", 1, 1};
    const std::uint64_t entry = tarnwell::investigation::SerializeIndex(id, alone).size();
    // Room for two entries: storing the others evicts while the rest are read and written.
    IndexCache cache(dir / "cache", 2 * entry + entry / 2);
    std::vector<FileIndex> built(kFiles), again(kFiles);
    std::vector<int> ok(kFiles, 0);
    {
        std::vector<std::jthread> workers;
        for (int i = 0; i < kFiles; ++i) {
            workers.emplace_back([&, i] {
                std::string why;
                ok[i] = CachedFileIndex(files[i], std::nullopt, &cache, {}, built[i], why) &&
                        CachedFileIndex(files[i], std::nullopt, &cache, {}, again[i], why);
            });
        }
    }
    for (int i = 0; i < kFiles; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(ok[i]);
        for (const FileIndex* x : {&built[i], &again[i]}) {
            EXPECT_EQ(x->perSecond, alone.perSecond);
            EXPECT_EQ(x->motion.size(), alone.motion.size());
            EXPECT_EQ(x->pos.size(), alone.pos.size());
            EXPECT_EQ(x->picturesDecoded, alone.picturesDecoded);
        }
    }
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir / "cache")) {
        EXPECT_EQ(e.path().extension(), ".twi") << e.path();
        tarnwell::investigation::BackupIdentity stored;
        FileIndex read;
        EXPECT_TRUE(tarnwell::investigation::DeserializeIndex(tarnwell::test::ReadAll(e.path()),
                                                              stored, read));
        ++entries;
    }
    EXPECT_GE(entries, 1);
    EXPECT_LE(entries, 3);
}

}  // namespace
