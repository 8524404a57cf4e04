#pragma once
// Finds the date folders of backups on a drive (a mounted volume) or under a chosen folder, and
// lists one channel's backup files in a date folder. It only walks the file system; the trees
// are built from its results elsewhere (search_trees.h).
//
// A BackupSearch holds no state that a search changes: one object may serve several threads, each
// with its own result lists.

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ssf/search/folder_listing.h"

namespace tarnwell::ssf {

// Highest channel number (exclusive) that the trees take.
constexpr int kSearchChannels = 16;

// Date folders in the order found. `dates` and `parentPaths` are what the recorders' own player
// keeps (parent paths upper case, relative to the drive or chosen folder, joined with "/");
// `dateFolders` is where each one is, as named on disk, since Linux file names keep their case.
struct SearchResults {
    std::vector<std::string> dates;
    std::vector<std::string> parentPaths;
    std::vector<std::filesystem::path> dateFolders;

    std::size_t Size() const { return dates.size(); }
    bool Contains(std::string_view date, std::string_view parentPath) const;
    // Appends unless the (date, parent path) pair is already there.
    void Add(std::string date, std::string parentPath, std::filesystem::path dateFolder);
    // Appends even when the pair is already there.
    void AddWithoutDuplicateTest(std::string date, std::string parentPath,
                                 std::filesystem::path dateFolder);

  private:
    std::unordered_set<std::string> m_pairs;  // date + '\n' + parent path
};

// Exactly 8 decimal digits.
bool IsDateFolderName(std::string_view name);

// The backup name rule: before the first ".", only digits, "D", "S", "M" (either case) and "_";
// the extension ".ssf" in any case. Returns the channel read from characters 7-8 (counted from
// 1) as a decimal number, or -1 when the name does not qualify for any channel.
int BackupFileChannel(std::string_view name);

// What the owner of a running search shares with it: a cancel flag the walk checks before it
// lists each folder (a folder on a dead mount can still take as long as the system lets it, but
// no further folder is entered after the cancel), and the number of folders listed so far, for
// a progress display. Any thread; the owner keeps it alive until the search has returned.
struct SearchControl {
    std::atomic<bool> cancel{false};
    std::atomic<int> foldersListed{0};

    bool Cancelled() const { return cancel.load(std::memory_order_relaxed); }
};

class BackupSearch {
  public:
    // The program's own folder is the executable's, on the mount that holds it.
    BackupSearch();
    // For tests: a program folder on the drive mounted at `programMountPoint`.
    BackupSearch(std::filesystem::path programFolder, std::string programMountPoint);
    virtual ~BackupSearch() = default;

    // The four passes over the drive mounted at `mountPoint`. Only folders of that volume are
    // entered: other mounts below it are drives of their own.
    void DriveSearch(const std::string& mountPoint, SearchResults& results) const;
    // The two passes under `folder`.
    void FolderSearch(const std::filesystem::path& folder, SearchResults& results) const;

    // Fills `files` (emptied first) with the full paths of the non-empty backup files of
    // `channel` directly in `folder`, sorted and without duplicates; returns their number.
    static int ListChannelFiles(const std::filesystem::path& folder, int channel,
                                std::vector<std::string>& files);
    // The names of the files of channels 0-15 in one listing, in plain text order: the files
    // that ListChannelFiles returns for each channel, sorted together.
    static void ListDateFolderNames(const std::filesystem::path& folder,
                                    std::vector<std::string>& names);

    // Lists one folder of a search's walk (ListFolder). Tests override it to stand for file
    // systems they cannot mount.
    virtual bool ListSearchedFolder(const std::filesystem::path& folder,
                                    FolderListing& listing) const;

    // The control the walks report to and stop by; none by default. It must outlive the
    // searches run while it is set.
    void SetControl(SearchControl* control) { m_control = control; }
    bool Cancelled() const { return m_control != nullptr && m_control->Cancelled(); }
    // One more folder listed by a walk.
    void CountListed() const;

  private:
    std::string m_archiveFolderName = "ArchiveData";
    std::filesystem::path m_programFolder;
    std::string m_programMountPoint;
    SearchControl* m_control = nullptr;
};

}  // namespace tarnwell::ssf
