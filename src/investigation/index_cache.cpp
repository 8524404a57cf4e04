/*
 * Looks up, writes and prunes the cached indexes, and gives callers two ways in: one builds the
 * index on a miss, the other only looks. Both open the recording with the password before they
 * touch the cache, so a failed check ends the call with no entry read. An entry counts only when
 * it decodes and the identity stored inside it equals the backup's present one; anything else is a
 * plain miss. Storing ends in an eviction ordered by modification time, which a hit renews.
 */
#include "investigation/index_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "export/manifest/sha256.h"
#include "investigation/recording_access.h"

namespace tarnwell::investigation {
namespace {

constexpr const char* kEntrySuffix = ".twi";
// Larger than any index an hour can give; a bigger file is not read.
constexpr std::uintmax_t kLargestEntry_bytes = 256ULL << 20;

// The size is checked before the buffer is allocated, so an oversized file costs no memory. A file
// that shrinks between the size query and the read gives fewer bytes than asked and counts as
// unreadable.
bool ReadWhole(const std::filesystem::path& p, std::vector<std::uint8_t>& out) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(p, ec);
    if (ec || size > kLargestEntry_bytes) return false;
    std::ifstream f(p, std::ios::binary);
    if (!f) return false;
    out.resize(size);
    f.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size));
    return static_cast<std::uintmax_t>(f.gcount()) == size;
}

}  // namespace

std::filesystem::path IndexCache::DefaultFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    std::filesystem::path base;
    // A relative value is passed over, here and for HOME: the cache would otherwise move with the
    // working directory.
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        base = std::filesystem::path(home) / ".cache";
    } else {
        return {};
    }
    return base / "tarnwell" / "investigation";
}

IndexCache::IndexCache(std::filesystem::path folder, std::uint64_t limit_bytes)
    : m_folder(std::move(folder)), m_limit_bytes(limit_bytes) {}

// Symbolic links are resolved first, so a backup reached through two links has one identity and
// one entry. `out` is set only on success.
bool IndexCache::IdentityOf(const std::filesystem::path& backup, BackupIdentity& out) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::weakly_canonical(backup, ec);
    struct stat st {};
    if (ec || ::stat(absolute.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    out.path = absolute.string();
    out.size = static_cast<std::int64_t>(st.st_size);
    // Seconds and nanoseconds become one number, so two writes within the same second can still
    // differ: 5 s and 20 ns give 5000000020.
    out.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}

// Hashing gives a name of fixed length without the path's slashes. Size and time are left out of
// it, so a changed backup replaces its old entry instead of adding a second.
std::filesystem::path IndexCache::EntryPath(const BackupIdentity& identity) const {
    return m_folder / (avi::Sha256::Of(identity.path.data(), identity.path.size()) + kEntrySuffix);
}

std::optional<FileIndex> IndexCache::Load(const BackupIdentity& identity) const {
    const std::filesystem::path entry = EntryPath(identity);
    std::vector<std::uint8_t> bytes;
    BackupIdentity stored;
    FileIndex index;
    if (!ReadWhole(entry, bytes) || !DeserializeIndex(bytes, stored, index) ||
        !(stored == identity))
        return std::nullopt;
    std::error_code ec;
    // This renews the entry's place in the eviction order. A failure is ignored, as the index
    // already read is still good.
    std::filesystem::last_write_time(entry, std::filesystem::file_time_type::clock::now(), ec);
    return index;
}

bool IndexCache::Store(const BackupIdentity& identity, const FileIndex& index) {
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
    if (!std::filesystem::is_directory(m_folder)) return false;
    // What was recorded when is the backups' business: the entries are the user's alone.
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    const std::filesystem::path entry = EntryPath(identity);
    static std::atomic<unsigned> serial{0};
    // The process id and the serial keep writers in other processes and threads off the same
    // temporary file. It lies beside the entry because a rename works only within one file system.
    const std::filesystem::path temp =
        entry.string() + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(serial++);
    const std::vector<std::uint8_t> bytes = SerializeIndex(identity, index);
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
        // Flushing brings out a full disk before the rename can replace a good entry; a file that
        // failed to open ends here too.
        if (!f.flush()) {
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, entry, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    Evict();
    return true;
}

void IndexCache::Evict() {
    std::lock_guard lock(m_evicting);
    struct Entry {
        std::filesystem::path path;
        std::filesystem::file_time_type used;
        std::uintmax_t size;
    };
    std::vector<Entry> entries;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(m_folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        // The suffix test also passes over the temporary files that other Store calls are still
        // writing.
        if (it->path().extension() != kEntrySuffix || !it->is_regular_file(ec)) continue;
        entries.push_back({it->path(), it->last_write_time(ec), it->file_size(ec)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.used > b.used; });
    // The sum runs from the newest entry and still counts those removed, so everything older than
    // the first one past the bound goes. With a bound of 512 MiB and sizes 300, 200, 100 and 5,
    // the sums are 300, 500, 600 and 605: the last two go, though 5 alone would have fitted.
    std::uint64_t total = 0;
    for (const Entry& e : entries) {
        total += e.size;
        // The newest entry stays even alone past the bound: it was just asked for.
        if (total > m_limit_bytes && &e != &entries.front()) std::filesystem::remove(e.path, ec);
    }
}

bool CachedFileIndex(const std::filesystem::path& backup,
                     const std::optional<std::string>& password, IndexCache* cache,
                     const BuildOptions& options, FileIndex& out, std::string& error,
                     bool* fromCache) {
    if (fromCache != nullptr) *fromCache = false;
    ssf::RecordingReader reader;
    if (!OpenRecording(backup, password, reader, error)) return false;
    BackupIdentity before;
    // `before` is filled only when the first two conditions hold, so later uses of it stay behind
    // `cacheable`.
    const bool cacheable =
        cache != nullptr && !AsksForPassword(reader) && IndexCache::IdentityOf(backup, before);
    if (cacheable) {
        if (auto hit = cache->Load(before)) {
            out = std::move(*hit);
            if (fromCache != nullptr) *fromCache = true;
            return true;
        }
    }
    if (!BuildFileIndex(backup, password, options, out, error)) return false;
    BackupIdentity after;
    // A backup that changed during the build would leave an entry labelled with a state it was not
    // built from. The caller still gets the index, and a failed Store costs only another build
    // next time.
    if (cacheable && IndexCache::IdentityOf(backup, after) && after == before)
        static_cast<void>(cache->Store(before, out));
    return true;
}

// An empty result has two meanings, told apart by `failed`: true when the recording could not be
// opened, false for a miss or a recording that is not cached.
std::optional<FileIndex> CachedOnly(const std::filesystem::path& backup,
                                    const std::optional<std::string>& password,
                                    const IndexCache* cache, std::string& error, bool& failed) {
    failed = false;
    ssf::RecordingReader reader;
    if (!OpenRecording(backup, password, reader, error)) {
        failed = true;
        return std::nullopt;
    }
    BackupIdentity identity;
    if (cache == nullptr || AsksForPassword(reader) || !IndexCache::IdentityOf(backup, identity))
        return std::nullopt;
    return cache->Load(identity);
}

}  // namespace tarnwell::investigation
