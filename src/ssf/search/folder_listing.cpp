/*
 * Reads one directory into memory, settles what links and unknown types stand for, and sorts the
 * entries by name. ListFolder asks everything through the descriptor of the opened directory, and
 * reads a size only for regular files that the caller's filter picks. Order, equality and
 * UpperAscii all change only a-z, so they agree on which names are the same, and non-ASCII bytes
 * stay as they are.
 */
#include "ssf/search/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace tarnwell::ssf {
namespace {

// NTFS orders names by their upper-case form.
char FoldCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool NameLessIgnoringCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(FoldCase(a[i]));
        const auto cb = static_cast<unsigned char>(FoldCase(b[i]));
        if (ca != cb) return ca < cb;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    // Names that differ only in case still need a fixed order, or the sort could leave them in
    // either: "DATA" comes before "Data".
    return a < b;
}

bool NameEqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

bool ListFolder(const std::filesystem::path& folder, FolderListing& out, const WantSize& wantSize) {
    // Cleared before opening, so a failure leaves no entries of an earlier listing.
    out.entries.clear();
    out.device = 0;
    out.mount = 0;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return false;
    const int fd = dirfd(dir);
    struct stat self {};
    if (fstat(fd, &self) == 0) out.device = self.st_dev;
    struct statx mountInfo {};
    // A kernel can let the call succeed without filling in the mount id, so the mask is tested as
    // well.
    if (statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &mountInfo) == 0 &&
        (mountInfo.stx_mask & STATX_MNT_ID) != 0) {
        out.mount = mountInfo.stx_mnt_id;
    } else {
        out.mount = out.device;
    }
    while (const dirent* d = readdir(dir)) {
        const std::string_view name = d->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry e;
        e.name = name;
        unsigned char type = d->d_type;
        if (type == DT_LNK) {
            e.symlink = true;
            type = DT_UNKNOWN;  // what it points to decides
        }
        struct stat st {};
        bool statted = false;
        if (type == DT_UNKNOWN) {
            // Flags of 0 follow the link, so a link counts as its target.
            if (fstatat(fd, d->d_name, &st, 0) != 0) continue;  // dangling link
            statted = true;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        e.directory = type == DT_DIR;
        if (type == DT_REG && wantSize && wantSize(name)) {
            // A file removed since readdir returned it is left out.
            if (!statted && fstatat(fd, d->d_name, &st, 0) != 0) continue;
            e.size_bytes = st.st_size;
        }
        out.entries.push_back(std::move(e));
    }
    // This closes fd too, so it has to come after the last fstatat.
    closedir(dir);
    std::sort(out.entries.begin(), out.entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) {
                  return NameLessIgnoringCase(a.name, b.name);
              });
    return true;
}

}  // namespace tarnwell::ssf
