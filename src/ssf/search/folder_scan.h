#pragma once
// The single-channel folder scan: every backup file (".ssf" in any case) under a folder and its
// subfolders, on a worker thread, one scan at a time.
//
// Threads: Start, Cancel, Wait and the destructor belong to the owner's thread. The callbacks
// run on the worker thread; the owner marshals what they report to its own thread (the tree
// model is not thread-safe). The object owns its worker and joins it before it is destroyed.

#include <atomic>
#include <filesystem>
#include <functional>
#include <string_view>
#include <thread>

namespace tarnwell::ssf {

// Trash folders of Windows ("RECYCLER", "$RECYCLE.BIN") and of Linux desktops (".Trash",
// ".Trash-<uid>"), in any case: deleted backups are not offered.
bool IsTrashFolderName(std::string_view name);

// Backup files under `folder` in listing order (each folder's files, then its subfolders, names
// ignoring case). Symbolic links to folders are not followed, so a link loop cannot trap the
// scan. Stops early when `cancel` becomes true; returns false then.
bool ScanBackupFiles(const std::filesystem::path& folder,
                     const std::function<void(const std::filesystem::path&)>& onFile,
                     const std::atomic<bool>& cancel);

class FolderScan {
  public:
    using FileCallback = std::function<void(const std::filesystem::path&)>;
    using DoneCallback = std::function<void(bool completed)>;

    FolderScan() = default;
    ~FolderScan();
    FolderScan(const FolderScan&) = delete;
    FolderScan& operator=(const FolderScan&) = delete;

    // Waits for a scan that still runs to finish, then scans `folder` on a new worker thread:
    // `onFile` for each backup found, then `onDone` (false when cancelled).
    void Start(std::filesystem::path folder, FileCallback onFile, DoneCallback onDone = {});
    // Asks the running scan to stop; it ends after the file or folder at hand.
    void Cancel();
    // Blocks until no scan runs.
    void Wait();

  private:
    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
};

}  // namespace tarnwell::ssf
