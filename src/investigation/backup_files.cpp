/*
 * Turns a path into the list of backup files to work on: a single file passes straight through,
 * and a folder is searched to the bottom and its matches sorted. Errors go through error codes,
 * not exceptions, for the file checks and the walk.
 */
#include "investigation/backup_files.h"

#include <algorithm>

#include "ssf/search/folder_listing.h"
#include "ssf/texts.h"

namespace tarnwell::investigation {

bool ListBackupFiles(const std::filesystem::path& path, std::vector<std::filesystem::path>& out,
                     std::string& error) {
    out.clear();
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        // A file named directly is taken whatever its extension.
        out.push_back(path);
        return true;
    }
    if (!std::filesystem::is_directory(path, ec)) {
        error = ssf::kTextFileNotFound;
        return false;
    }
    // Links are not followed: a folder linked into itself would never end.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // A failed check skips just this entry, since increment sets `ec` afresh before the loop
        // tests it.
        if (!it->is_regular_file(ec)) continue;
        const std::string ext = ssf::UpperAscii(it->path().extension().string());
        if (ext == ".SSF") out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    if (out.empty()) {
        error = "no backup file below " + path.string();
        return false;
    }
    return true;
}

}  // namespace tarnwell::investigation
