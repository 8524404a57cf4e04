#pragma once
// The index cache the investigation commands use: the user's (IndexCache::DefaultFolder), bound
// to TARNWELL_INDEX_CACHE_MIB mebibytes when that is set; none with --no-cache, without a home,
// or when the cache folder lies inside the FILE or FOLDER given (a backup folder stays as it is).

#include <memory>

#include "investigation/index_cache.h"
#include "investigation_args.h"

namespace tarnwell::cli {

std::unique_ptr<investigation::IndexCache> CacheFor(const InvestigationArgs& args);

}  // namespace tarnwell::cli
