#pragma once
// The user's cache of investigation indexes: one file per backup under
// $XDG_CACHE_HOME/tarnwell/investigation (~/.cache/... without it), named by the SHA-256 of the
// backup's absolute path, holding the backup's size and modification time (index_format.h). An
// entry that is damaged, cut short, of another format version, or built from another state of
// the backup is never used: the index is built again and the entry replaced. A size bound keeps
// the folder small: past it the entries used least recently go (each use renews an entry's
// modification time). Nothing is ever written beside a backup.
//
// Protected recordings are not cached at all: their index is built in memory each time, after
// the password check, so no entry exists that would reveal them without it.
//
// Threads: any; Load and Store may run on several threads at once (entries are replaced by an
// atomic rename, eviction takes the cache's lock). Ownership: the cache owns nothing but its
// folder's path.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "investigation/file_index.h"
#include "investigation/index_format.h"

namespace tarnwell::investigation {

class IndexCache {
  public:
    static constexpr std::uint64_t kDefaultLimit_bytes = 512ULL << 20;

    // The default folder; empty when neither XDG_CACHE_HOME (absolute) nor HOME is set.
    static std::filesystem::path DefaultFolder();

    explicit IndexCache(std::filesystem::path folder,
                        std::uint64_t limit_bytes = kDefaultLimit_bytes);

    // The identity of a backup as it is now; false when it cannot be seen.
    static bool IdentityOf(const std::filesystem::path& backup, BackupIdentity& out);

    std::filesystem::path EntryPath(const BackupIdentity& identity) const;

    // The cached index of the backup in the state `identity` describes; none when there is no
    // usable entry.
    std::optional<FileIndex> Load(const BackupIdentity& identity) const;
    // Writes the entry and keeps the folder within its bound. False when it cannot be written.
    bool Store(const BackupIdentity& identity, const FileIndex& index);
    // Removes the entries used least recently until the folder is within its bound.
    void Evict();

    const std::filesystem::path& Folder() const { return m_folder; }

  private:
    std::filesystem::path m_folder;
    std::uint64_t m_limit_bytes;
    std::mutex m_evicting;
};

// The index of `backup` through the cache (null: no cache): a recording that asks for its
// password is checked first and then built in memory; otherwise a usable entry is taken, or the
// index is built and stored (unless the backup changed while it was built). `fromCache` says
// which happened. False with the reason, as BuildFileIndex.
bool CachedFileIndex(const std::filesystem::path& backup,
                     const std::optional<std::string>& password, IndexCache* cache,
                     const BuildOptions& options, FileIndex& out, std::string& error,
                     bool* fromCache = nullptr);

// Only a usable entry, after the password check; none on a miss (nothing is built).
std::optional<FileIndex> CachedOnly(const std::filesystem::path& backup,
                                    const std::optional<std::string>& password,
                                    const IndexCache* cache, std::string& error, bool& failed);

}  // namespace tarnwell::investigation
