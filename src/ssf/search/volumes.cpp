/*
 * Finds the mounted volumes that can hold backups and says what kind each one is. The kernel's
 * mount table is parsed into entries, reduced to one per mount point, and filtered by file system
 * type and source; each survivor is then classified and given a label. Device numbers tie the
 * sources together: they lead from a mount to its removable flag in sysfs and to its udev label
 * link. Sources that cannot be read yield empty or false results instead of errors.
 */
#include "ssf/search/volumes.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace tarnwell::ssf {
namespace {

constexpr std::array<std::string_view, 7> kNetworkTypes = {
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "9p",
};
// FUSE file systems that reach another machine.
constexpr std::array<std::string_view, 9> kNetworkFuseTypes = {
    "sshfs", "rclone", "s3fs", "davfs", "curlftpfs", "gcsfuse", "goofys", "smbnetfs", "glusterfs",
};
constexpr std::array<std::string_view, 2> kOpticalTypes = {"iso9660", "udf"};
// Mounted without a block device, but real disks (WSL's Windows drives, VM shares).
constexpr std::array<std::string_view, 2> kDevicelessDiskTypes = {"drvfs", "virtiofs"};
// These are tested before the source is looked at, so a type listed here is rejected whatever its
// source says.
constexpr std::array<std::string_view, 22> kPseudoTypes = {
    "proc",      "sysfs",   "tmpfs",       "devtmpfs",   "cgroup", "cgroup2", "overlay",  "devpts",
    "mqueue",    "debugfs", "tracefs",     "securityfs", "pstore", "bpf",     "configfs", "fusectl",
    "hugetlbfs", "autofs",  "binfmt_misc", "rpc_pipefs", "nsfs",   "ramfs",
};

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& list, std::string_view v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// mountinfo escapes space, tab, newline and backslash as three octal digits.
std::string DecodeOctal(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // "My\040Disk" becomes "My Disk": 0 * 64 + 4 * 8 + 0 = 32, a space. The first digit stops
        // at 3 so that the value fits a byte, and an incomplete escape is copied as it stands.
        if (s[i] == '\\' && i + 3 < s.size()) {
            const char a = s[i + 1], b = s[i + 2], c = s[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// udev names label links with "\xHH" escapes ("My\x20Disk").
std::string DecodeHexEscapes(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Both digits are checked first because std::stoi throws on text it cannot convert. The
        // casts matter too: isxdigit is undefined for negative char values, which UTF-8 bytes can
        // be.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 3]))) {
            out += static_cast<char>(std::stoi(std::string(s.substr(i + 2, 2)), nullptr, 16));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Runs of spaces produce no empty fields. The fields are views into `line`, so its text must
// outlive them.
std::vector<std::string_view> SplitSpaces(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// The slash test keeps "/media2" from counting as under "/media", and a folder is not under
// itself. The root "/" does not work as `folder`, so MountPointOf handles it separately.
bool IsUnder(std::string_view path, std::string_view folder) {
    if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
    return path[folder.size()] == '/';
}

dev_t BlockDeviceOf(const MountEntry& m) {
    struct stat st {};
    if (m.source.rfind("/dev/", 0) == 0 && stat(m.source.c_str(), &st) == 0 &&
        S_ISBLK(st.st_mode)) {
        // st_rdev is the device the node stands for; st_dev would be the file system that /dev
        // itself lives on.
        return st.st_rdev;
    }
    return 0;
}

// A file that is missing or does not start with a number reads as false.
bool ReadFlag(const std::filesystem::path& file) {
    std::ifstream in(file);
    int value = 0;
    return in >> value && value != 0;
}

// The "removable" flag of the disk that holds `device` (a partition asks its parent disk).
bool IsRemovableDevice(dev_t device, const SystemPaths& paths) {
    if (device == 0) return false;
    const std::filesystem::path link =
        paths.sysDevBlock / (std::to_string(major(device)) + ":" + std::to_string(minor(device)));
    std::error_code ec;
    // The entry named by number, such as "8:1", is a link. Resolving it gives the real device
    // folder, where a partition lies inside its disk, so parent_path below reaches the disk that
    // has the flag.
    const std::filesystem::path dir = std::filesystem::canonical(link, ec);
    if (ec) return false;
    if (std::filesystem::exists(dir / "partition", ec))
        return ReadFlag(dir.parent_path() / "removable");
    return ReadFlag(dir / "removable");
}

std::map<dev_t, std::string> ReadLabels(const std::filesystem::path& folder) {
    std::map<dev_t, std::string> labels;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        struct stat st {};
        if (stat(it->path().c_str(), &st) == 0 && S_ISBLK(st.st_mode)) {
            // stat follows the label link to the device node. If two links lead to the same
            // device, emplace keeps the one met first.
            labels.emplace(st.st_rdev, DecodeHexEscapes(it->path().filename().string()));
        }
    }
    return labels;
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
    std::vector<MountEntry> mounts;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::vector<std::string_view> f = SplitSpaces(text.substr(pos, end - pos));
        pos = end + 1;
        // id parent major:minor root mountpoint options [optional...] - fstype source superopts
        const auto dash = std::find(f.begin(), f.end(), std::string_view("-"));
        // The number of optional fields varies, so type and source are located from the "-". It
        // must be at index 6 or later, after the mount point (4) and the options (5), with three
        // fields from it onwards; other lines are skipped.
        if (f.size() < 7 || dash == f.end() || dash - f.begin() < 6 || f.end() - dash < 3) continue;
        MountEntry m;
        m.mountPoint = DecodeOctal(f[4]);
        m.fsType = DecodeOctal(dash[1]);
        m.source = DecodeOctal(dash[2]);
        unsigned maj = 0, mnr = 0;
        const std::string dev(f[2]);
        if (std::sscanf(dev.c_str(), "%u:%u", &maj, &mnr) == 2) m.device = makedev(maj, mnr);
        mounts.push_back(std::move(m));
    }
    return mounts;
}

bool IsNetworkFileSystem(std::string_view fsType) {
    if (Contains(kNetworkTypes, fsType)) return true;
    // The list holds names without the prefix: "fuse.sshfs" is looked up as "sshfs".
    if (fsType.rfind("fuse.", 0) == 0) return Contains(kNetworkFuseTypes, fsType.substr(5));
    return false;
}

bool IsOpticalFileSystem(std::string_view fsType) {
    return Contains(kOpticalTypes, fsType);
}

bool IsUsableFileSystem(std::string_view fsType, std::string_view source) {
    if (Contains(kPseudoTypes, fsType)) return false;
    // These types come before the block device test because their source need not start with
    // "/dev/"; an NFS source, for example, reads "server:/share".
    if (IsNetworkFileSystem(fsType) || Contains(kDevicelessDiskTypes, fsType)) return true;
    if (fsType == "fuse" || fsType.rfind("fuse.", 0) == 0)
        return false;  // not a known network kind
    // Everything else must sit on a block device (fuseblk included: NTFS and exFAT drivers).
    return source.rfind("/dev/", 0) == 0;
}

std::vector<Volume> ListUsableVolumes(const SystemPaths& paths) {
    std::ifstream in(paths.mountInfo);
    std::stringstream text;
    // Files under /proc report a size of 0, so the text is read as a stream to its end. If it
    // cannot be opened, the text is empty and so is the result.
    text << in.rdbuf();
    const std::vector<MountEntry> mounts = ParseMountInfo(text.str());

    // A later mount on the same point hides the earlier one.
    std::map<std::string, MountEntry> byPoint;
    for (const MountEntry& m : mounts) byPoint.insert_or_assign(m.mountPoint, m);

    const std::map<dev_t, std::string> labels = ReadLabels(paths.labels);
    std::vector<Volume> volumes;
    for (const auto& [point, m] : byPoint) {
        if (!IsUsableFileSystem(m.fsType, m.source)) continue;
        Volume v;
        v.mountPoint = point;
        v.fsType = m.fsType;
        v.source = m.source;
        v.device = BlockDeviceOf(m);
        // The order decides: a network or optical file system keeps its kind even when mounted
        // under /media. For the removable flag the source's own device is preferred, since some
        // file systems, such as btrfs, report a device number in the mount table that has no block
        // device behind it.
        if (IsNetworkFileSystem(m.fsType)) {
            v.kind = VolumeKind::kNetwork;
        } else if (IsOpticalFileSystem(m.fsType)) {
            v.kind = VolumeKind::kOptical;
        } else if (IsUnder(point, "/media") || IsUnder(point, "/run/media") ||
                   IsRemovableDevice(v.device != 0 ? v.device : m.device, paths)) {
            v.kind = VolumeKind::kRemovable;
        } else {
            v.kind = VolumeKind::kFixed;
        }
        // Device 0 means the source is no block device, so there is nothing to look up and the
        // label stays empty.
        if (v.device != 0) {
            const auto it = labels.find(v.device);
            if (it != labels.end()) v.label = it->second;
        }
        volumes.push_back(std::move(v));
    }
    return volumes;  // std::map keeps mount-point order
}

std::string VolumeNodeText(const Volume& volume) {
    if (volume.label.empty()) return volume.mountPoint;
    return volume.mountPoint + " [" + volume.label + "]";
}

std::string MountPointOf(const std::filesystem::path& path, const std::vector<MountEntry>& mounts) {
    const std::string p = path.lexically_normal().string();
    std::string best;
    for (const MountEntry& m : mounts) {
        const bool holds = m.mountPoint == "/" || p == m.mountPoint || IsUnder(p, m.mountPoint);
        // The longest mount point that contains the path wins: "/mnt/disk/a" lies under both "/"
        // and "/mnt/disk" and gives "/mnt/disk". The path is compared as text, without resolving
        // symbolic links; with no match the result is empty.
        if (holds && m.mountPoint.size() >= best.size()) best = m.mountPoint;
    }
    return best;
}

std::filesystem::path ProgramFolder() {
    std::error_code ec;
    // The kernel keeps this link pointing at the running executable, so the answer does not depend
    // on the working directory or on how the program was started.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path();
}

}  // namespace tarnwell::ssf
