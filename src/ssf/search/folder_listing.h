#pragma once
// One directory's entries in the order NTFS lists them (names compared ignoring case), so that
// search results never depend on the order a Linux file system returns.
//
// Plain functions; safe on any thread.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell::ssf {

struct FolderEntry {
    std::string name;
    bool directory = false;  // symbolic links count as what they point to
    bool symlink = false;
    std::int64_t size_bytes = -1;  // files only, and only where the listing was asked for it
};

struct FolderListing {
    dev_t device = 0;  // the listed folder's own device
    // The mount that holds the folder: the kernel's mount id, or its device where the kernel
    // gives none. Subvolumes of one btrfs mount have devices of their own but one mount id.
    std::uint64_t mount = 0;
    std::vector<FolderEntry> entries;
};

// Decides for which file names the listing reads the size (one stat each).
using WantSize = std::function<bool(std::string_view name)>;

// Lists `folder` without "." and "..", sorted by name ignoring ASCII case (compared in upper
// case, as NTFS does; byte order breaks ties). False, with an empty listing, when the folder
// cannot be read.
bool ListFolder(const std::filesystem::path& folder, FolderListing& out,
                const WantSize& wantSize = {});

// ASCII case-insensitive order and equality.
bool NameLessIgnoringCase(std::string_view a, std::string_view b);
bool NameEqualsIgnoringCase(std::string_view a, std::string_view b);
std::string UpperAscii(std::string_view text);

}  // namespace tarnwell::ssf
