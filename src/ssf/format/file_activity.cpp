/*
 * Judges whether a file is still being written and whether a companion file is out of date.
 * IsFileBeingWritten asks the lease probe first and takes a clear answer as final. Only
 * kUnavailable leads on to the modification time and, if that is not recent, to two fstat samples
 * with a sleep between them. CompanionOlderThan works on its own from two modification times.
 */
#include "ssf/format/file_activity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <thread>

namespace tarnwell::ssf {
namespace {

struct FileState {
    off_t size = 0;
    timespec changed{};
};

bool StateOf(int fd, FileState& out) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    out.size = st.st_size;
    out.changed = st.st_mtim;
    return true;
}

bool Same(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::chrono::nanoseconds Since(const timespec& t) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The nanosecond part may be negative and the sum still holds: from 8.9 s to 10.1 s it is 2 s
    // - 0.8 s = 1.2 s.
    return std::chrono::seconds(now.tv_sec - t.tv_sec) +
           std::chrono::nanoseconds(now.tv_nsec - t.tv_nsec);
}

}  // namespace

LeaseAnswer ProbeReadLease(int fd) {
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        return LeaseAnswer::kNoWriter;
    }
    // EAGAIN is how fcntl reports a conflicting open for writing; other errors tell nothing about
    // writers.
    return errno == EAGAIN ? LeaseAnswer::kWriter : LeaseAnswer::kUnavailable;
}

bool IsFileBeingWritten(const std::filesystem::path& path, const FileActivityProbe& probe) {
    // Read-only, because a read lease can be placed only on a descriptor opened that way.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool writing = false;
    switch (probe.lease(fd)) {
        case LeaseAnswer::kNoWriter:
            break;
        case LeaseAnswer::kWriter:
            writing = true;
            break;
        case LeaseAnswer::kUnavailable: {
            FileState before;
            if (!StateOf(fd, before)) break;
            // A change time in the future (a server clock ahead of ours) says nothing.
            const auto age = Since(before.changed);
            if (age >= std::chrono::nanoseconds::zero() && age < probe.recentChange) {
                writing = true;
                break;
            }
            std::this_thread::sleep_for(probe.sample);
            FileState after;
            writing = StateOf(fd, after) &&
                      (after.size != before.size || !Same(after.changed, before.changed));
            break;
        }
    }
    ::close(fd);
    return writing;
}

bool CompanionOlderThan(const std::filesystem::path& companion, const std::filesystem::path& file) {
    struct stat c {};
    struct stat f {};
    if (::stat(companion.c_str(), &c) != 0 || ::stat(file.c_str(), &f) != 0) return false;
    // Nanoseconds matter only within the same second; identical times count as not older.
    if (c.st_mtim.tv_sec != f.st_mtim.tv_sec) return c.st_mtim.tv_sec < f.st_mtim.tv_sec;
    return c.st_mtim.tv_nsec < f.st_mtim.tv_nsec;
}

}  // namespace tarnwell::ssf
