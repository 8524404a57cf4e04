#pragma once
// Whether a backup stores a password that the player must ask for before it plays.
//
// A plain function that opens its own file source; any thread may call it.

#include <filesystem>

namespace tarnwell::ssf {

// True when the file's header carries a password chunk with a password set and its block
// enciphered. False for unprotected files and for files a file source cannot open or whose
// header cannot be read.
bool IsFileProtected(const std::filesystem::path& path);

}  // namespace tarnwell::ssf
