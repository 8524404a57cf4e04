#pragma once
// Whether a backup file is still being written (a recorder or a copy still appending to it), and
// whether a companion file saved beside it predates its last change.
//
// A read lease answers the first question exactly, but only for files the user owns on a local
// file system. Where the lease cannot be taken (NFS, SMB, FUSE, another owner's file) the answer
// comes from the file itself: modified within the last few seconds, or changing in size or
// modification time across a short interval.
//
// Threads: any; each call is self-contained. IsFileBeingWritten may sleep for the sample interval
// on the fallback path.

#include <chrono>
#include <filesystem>

namespace tarnwell::ssf {

enum class LeaseAnswer {
    kNoWriter,     // the lease was granted: nobody has the file open for writing
    kWriter,       // refused because the file is open for writing
    kUnavailable,  // the file system or the file's owner does not allow leases
};

// Tries a read lease on the open descriptor `fd` and releases it at once.
LeaseAnswer ProbeReadLease(int fd);

struct FileActivityProbe {
    LeaseAnswer (*lease)(int fd) = ProbeReadLease;
    // A file modified less than this long ago counts as being written.
    std::chrono::milliseconds recentChange{10000};
    // How long to watch an older file for growth.
    std::chrono::milliseconds sample{150};
};

// True when `path` is still being written. False for files that cannot be opened.
bool IsFileBeingWritten(const std::filesystem::path& path, const FileActivityProbe& probe = {});

// True when `companion` exists and was last changed before `file` was: what it was built from
// has grown or changed since.
bool CompanionOlderThan(const std::filesystem::path& companion, const std::filesystem::path& file);

}  // namespace tarnwell::ssf
