/*
 * Decides whether a command gets an index cache and how large it may grow. A null result means
 * working without one, so callers must test for it.
 */
#include "investigation_cache.h"

#include <cstdlib>
#include <filesystem>

namespace tarnwell::cli {

std::unique_ptr<investigation::IndexCache> CacheFor(const InvestigationArgs& args) {
    if (args.noCache) return nullptr;
    const std::filesystem::path folder = investigation::IndexCache::DefaultFolder();
    if (folder.empty()) return nullptr;
    std::error_code ec;
    // weakly_canonical resolves links and accepts a folder that does not exist yet, so the two
    // paths can be compared.
    const std::filesystem::path cache = std::filesystem::weakly_canonical(folder, ec);
    std::filesystem::path given = std::filesystem::weakly_canonical(args.path, ec);
    if (std::filesystem::is_regular_file(given, ec)) given = given.parent_path();
    // Compares whole path components: /data/a contains /data/a/cache, but not /data/ab/cache.
    const auto [g, c] = std::mismatch(given.begin(), given.end(), cache.begin(), cache.end());
    if (g == given.end()) return nullptr;  // the cache is inside the backups' folder
    std::uint64_t limit = investigation::IndexCache::kDefaultLimit_bytes;
    if (const char* mib = std::getenv("TARNWELL_INDEX_CACHE_MIB")) {
        char* end = nullptr;
        const unsigned long long v = std::strtoull(mib, &end, 10);
        // Text that is not wholly a number leaves the default limit. The shift turns mebibytes
        // into bytes: 512 becomes 536870912.
        if (end != mib && *end == '\0') limit = static_cast<std::uint64_t>(v) << 20;
    }
    return std::make_unique<investigation::IndexCache>(folder, limit);
}

}  // namespace tarnwell::cli
