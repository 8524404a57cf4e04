/*
 * Tests how the code decides that a file is still being written, and whether a companion predates
 * its file. The first test opens a real stream and uses the default probe. The table test puts
 * canned lease answers into a FileActivityProbe, so that a granted, refused or unavailable lease
 * can be forced at will. SetChangedAgo backdates files, which spares the tests from waiting for
 * them to age.
 */
#include "ssf/format/file_activity.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "support/temp_dir.h"

namespace tarnwell::ssf {
namespace {

using namespace std::chrono_literals;
using test::TempDir;

// The access time becomes now and the modification time moves back. A failed ASSERT_EQ returns
// from this helper alone; the calling test carries on, marked as failed.
void SetChangedAgo(const std::filesystem::path& p, std::chrono::seconds ago) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    timespec times[2] = {now, now};
    times[1].tv_sec -= ago.count();
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

LeaseAnswer NoLeases(int) {
    return LeaseAnswer::kUnavailable;
}
LeaseAnswer LeaseFree(int) {
    return LeaseAnswer::kNoWriter;
}
LeaseAnswer LeaseRefused(int) {
    return LeaseAnswer::kWriter;
}

TEST(FileActivity, ARealLeaseSeesAWriterInThisProcess) {
    TempDir dir;
    const auto p = dir.Write("a.ssf", {1, 2, 3});
    {
        std::ofstream writer(p, std::ios::app | std::ios::binary);
        ASSERT_TRUE(writer.is_open());
        EXPECT_TRUE(IsFileBeingWritten(p));
    }
    // Just written, but the lease is the answer where it can be taken.
    EXPECT_FALSE(IsFileBeingWritten(p));
    EXPECT_FALSE(IsFileBeingWritten(dir / "missing.ssf"));
}

// Where leases cannot be taken the file's own changes decide; where they can, the lease does.
TEST(FileActivity, WithoutALeaseTheFileChangesDecide) {
    struct Case {
        const char* name;
        LeaseAnswer (*lease)(int);
        std::chrono::seconds changedAgo;
        bool growing;
        bool expected;
    };
    const Case cases[] = {
        {"no lease, untouched for an hour", NoLeases, 3600s, false, false},
        {"no lease, changed a moment ago", NoLeases, 1s, false, true},
        {"no lease, old but growing now", NoLeases, 3600s, true, true},
        {"lease granted, changed a moment ago", LeaseFree, 1s, false, false},
        {"lease refused, untouched for an hour", LeaseRefused, 3600s, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto p = dir.Write("b.ssf", std::vector<std::uint8_t>(64, 7));
        SetChangedAgo(p, c.changedAgo);
        FileActivityProbe probe;
        probe.lease = c.lease;
        probe.sample = 300ms;
        std::atomic<bool> stop{false};
        std::thread writer;
        if (c.growing) {
            // Only the growth across the sample can tell: the change-time window is closed.
            probe.recentChange = 0ms;
            // One byte every 10 ms gives up to about 30 appends in a 300 ms sample, so growth
            // shows even if the thread starts late.
            writer = std::thread([&] {
                std::ofstream f(p, std::ios::app | std::ios::binary);
                while (!stop.load()) {
                    f.put('x');
                    f.flush();
                    std::this_thread::sleep_for(10ms);
                }
            });
        }
        // EXPECT rather than ASSERT: an early return here would destroy a joinable std::thread,
        // which terminates the program.
        EXPECT_EQ(IsFileBeingWritten(p, probe), c.expected);
        stop.store(true);
        if (writer.joinable()) writer.join();
    }
}

TEST(FileActivity, ACompanionIsOlderOnlyWhenItPredatesTheFilesLastChange) {
    TempDir dir;
    const auto file = dir.Write("c.ssf", {1});
    const auto companion = dir.Write("c.inx", {2});
    SetChangedAgo(companion, 60s);
    EXPECT_TRUE(CompanionOlderThan(companion, file));
    // The companion is now 60 s old and the file 120 s, so the companion is the newer one. A
    // companion that does not exist does not count as older.
    SetChangedAgo(file, 120s);
    EXPECT_FALSE(CompanionOlderThan(companion, file));
    EXPECT_FALSE(CompanionOlderThan(dir / "none.inx", file));
}

}  // namespace
}  // namespace tarnwell::ssf
