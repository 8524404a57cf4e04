// The single-channel folder scan: every backup below a folder, trash left out, on a worker.

#include "ssf/search/folder_scan.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tarnwell::ssf {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Scans a tree of backups, look-alikes, trash folders and a looping link, first by calling
// ScanBackupFiles directly and then through FolderScan on a worker thread. Both hand over each
// file by callback; the worker also reports at the end whether it completed. Callback data is read
// only after Wait, when the worker has finished. The trash name rule is tested on its own at the
// end.
void Touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// Works on the path text without resolving links, so a file reached through sub/loop would show up
// under that name.
std::vector<std::string> RelativeAll(const std::vector<fs::path>& paths, const fs::path& root) {
    std::vector<std::string> out;
    for (const fs::path& p : paths) out.push_back(p.lexically_relative(root).string());
    return out;
}

class FolderScanTree : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* rel :
             {"b/20261216/10000000.ssf", "b/20261216/10000001.SSF", "a.ssf", "Z/notes.txt",
              "Z/11000000.Ssf", "$RECYCLE.BIN/S-1-5/10000000.ssf", "sub/Recycler/10000000.ssf",
              ".Trash-1000/files/10000000.ssf", "sub/deeper/still/12000000.ssf"}) {
            Touch(dir / rel);
        }
        fs::create_directories(dir / "folder.ssf");                  // a folder, not a backup
        // The link points back to the root, so following it would yield sub/loop/sub/loop and so
        // on.
        fs::create_directory_symlink(dir.Path(), dir / "sub/loop");  // would never end if followed
    }

    TempDir dir;
};

TEST_F(FolderScanTree, FindsBackupsInEveryCaseAndSkipsTrashAndLinks) {
    std::vector<fs::path> found;
    std::atomic<bool> cancel{false};
    // The flag is never set, so true means the scan ran to its end.
    EXPECT_TRUE(ScanBackupFiles(
        dir.Path(), [&](const fs::path& p) { found.push_back(p); }, cancel));
    // Z comes last because case is ignored; by byte value "Z" (90) would precede "b" (98).
    const std::vector<std::string> expected = {
        "a.ssf",  // a folder's own files first
        "b/20261216/10000000.ssf",
        "b/20261216/10000001.SSF",
        "sub/deeper/still/12000000.ssf",  // then its subfolders, names ignoring case
        "Z/11000000.Ssf",
    };
    EXPECT_EQ(RelativeAll(found, dir.Path()), expected);
}

TEST_F(FolderScanTree, RunsOnAWorkerAndCanBeCancelled) {
    FolderScan scan;
    std::mutex lock;
    std::vector<fs::path> found;
    int doneCalls = 0;
    bool completed = true;
    const auto mainThread = std::this_thread::get_id();
    bool onWorker = true;

    scan.Start(
        dir.Path(),
        [&](const fs::path& p) {
            std::lock_guard<std::mutex> g(lock);
            onWorker = onWorker && std::this_thread::get_id() != mainThread;
            found.push_back(p);
            // Called on the worker itself with the lock held, so Cancel must only signal; waiting
            // for the scan here would never end.
            scan.Cancel();  // stop after the first file
        },
        [&](bool c) {
            std::lock_guard<std::mutex> g(lock);
            // A cancelled scan still reports its end, exactly once and with false.
            ++doneCalls;
            completed = c;
        });
    scan.Wait();
    EXPECT_EQ(found.size(), 1u);
    EXPECT_FALSE(completed);
    EXPECT_EQ(doneCalls, 1);
    EXPECT_TRUE(onWorker);

    // A second scan after the first runs to its end.
    found.clear();
    // The earlier cancel must not carry over to this run, or it would find fewer than five files.
    scan.Start(
        dir.Path(),
        [&](const fs::path& p) {
            std::lock_guard<std::mutex> g(lock);
            found.push_back(p);
        },
        [&](bool c) { completed = c; });
    // No completion callback is passed, so completed keeps the value set by the scan before.
    scan.Start(dir.Path(), [&](const fs::path& p) {  // waits for the one before
        std::lock_guard<std::mutex> g(lock);
        found.push_back(p);
    });
    scan.Wait();
    EXPECT_TRUE(completed);
    EXPECT_EQ(found.size(), 10u);  // five files, twice
}

// RECYCLER and $Recycle.Bin match in any case but only as whole names. ".Trash" may carry a suffix
// such as "-1000" and must match in case.
TEST(FolderScanNames, TrashFolders) {
    for (const char* name : {"RECYCLER", "recycler", "$Recycle.Bin", ".Trash", ".Trash-1000"}) {
        EXPECT_TRUE(IsTrashFolderName(name)) << name;
    }
    for (const char* name : {"Recycled", "Trash", ".trash-1000", "$RECYCLE"}) {
        EXPECT_FALSE(IsTrashFolderName(name)) << name;
    }
}

}  // namespace
}  // namespace tarnwell::ssf
