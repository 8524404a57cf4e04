#pragma once
// The backup files an investigation command covers: the file given, or every .ssf file below a
// folder (every channel of every hour), in a stable order.
//
// Plain function; any thread.

#include <filesystem>
#include <string>
#include <vector>

namespace tarnwell::investigation {

// `path` itself when it is a file; every regular file named *.ssf (any case) below it when it is
// a folder, sorted by path. False with the reason when `path` is neither, or the folder holds no
// backup file.
bool ListBackupFiles(const std::filesystem::path& path, std::vector<std::filesystem::path>& out,
                     std::string& error);

}  // namespace tarnwell::investigation
