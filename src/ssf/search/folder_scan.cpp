/*
 * Walks a folder tree and hands each backup file to a callback, either on the caller's thread or
 * on a worker that FolderScan owns. Both callbacks of Start run on that worker. The worker reads
 * m_cancel through the object, so the destructor cancels and joins before the members go away.
 */
#include "ssf/search/folder_scan.h"

#include "ssf/search/folder_listing.h"

namespace tarnwell::ssf {
namespace {

bool IsBackupName(std::string_view name) {
    constexpr std::string_view kExtension = ".ssf";
    // A file named just ".ssf" does not count.
    return name.size() > kExtension.size() &&
           NameEqualsIgnoringCase(name.substr(name.size() - kExtension.size()), kExtension);
}

bool ScanFolder(const std::filesystem::path& folder,
                const std::function<void(const std::filesystem::path&)>& onFile,
                const std::atomic<bool>& cancel) {
    FolderListing listing;
    // An unreadable folder is passed over and the scan goes on; only a cancel gives false.
    if (!ListFolder(folder, listing)) return !cancel;
    for (const FolderEntry& e : listing.entries) {
        if (cancel) return false;
        if (!e.directory && IsBackupName(e.name)) onFile(folder / e.name);
    }
    for (const FolderEntry& e : listing.entries) {
        if (cancel) return false;
        // Linked folders are not entered, since a link to a parent would make the recursion
        // endless. Linked files are still reported.
        if (e.directory && !e.symlink && !IsTrashFolderName(e.name)) {
            if (!ScanFolder(folder / e.name, onFile, cancel)) return false;
        }
    }
    return !cancel;
}

}  // namespace

bool IsTrashFolderName(std::string_view name) {
    if (NameEqualsIgnoringCase(name, "RECYCLER") || NameEqualsIgnoringCase(name, "$RECYCLE.BIN"))
        return true;
    return name == ".Trash" || name.rfind(".Trash-", 0) == 0;
}

bool ScanBackupFiles(const std::filesystem::path& folder,
                     const std::function<void(const std::filesystem::path&)>& onFile,
                     const std::atomic<bool>& cancel) {
    return ScanFolder(folder, onFile, cancel);
}

FolderScan::~FolderScan() {
    Cancel();
    Wait();
}

void FolderScan::Start(std::filesystem::path folder, FileCallback onFile, DoneCallback onDone) {
    // Waiting comes first: clearing the flag earlier could revive a cancelled scan, and assigning
    // to a joinable std::thread ends the program.
    Wait();
    m_cancel = false;
    m_worker = std::thread(
        [this, folder = std::move(folder), onFile = std::move(onFile), onDone = std::move(onDone)] {
            const bool completed = ScanBackupFiles(folder, onFile, m_cancel);
            if (onDone) onDone(completed);
        });
}

void FolderScan::Cancel() {
    m_cancel = true;
}

void FolderScan::Wait() {
    if (m_worker.joinable()) m_worker.join();
}

}  // namespace tarnwell::ssf
