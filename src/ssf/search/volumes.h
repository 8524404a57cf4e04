#pragma once
// The "drives" of the backup search on Linux: mounted volumes of real file systems, read from
// /proc/self/mountinfo, with their kind and label.
//
// Plain functions over values; each call reads the system afresh and may run on any thread.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwell::ssf {

enum class VolumeKind {
    kFixed,
    kRemovable,
    kOptical,
    kNetwork,
};

struct Volume {
    std::string mountPoint;  // absolute, as mounted ("/media/user/USB")
    std::string fsType;      // "ext4", "vfat", "nfs4", "fuse.sshfs", ...
    std::string source;      // "/dev/sdb1", "server:/export", ...
    dev_t device = 0;        // block device number; 0 when there is none
    VolumeKind kind = VolumeKind::kFixed;
    std::string label;  // empty when the volume has none or it cannot be read
};

// One line of mountinfo, as much of it as the search needs.
struct MountEntry {
    std::string mountPoint;
    std::string fsType;
    std::string source;
    dev_t device = 0;  // st_dev of the mount (major:minor field)
};

// Parses mountinfo text; malformed lines are skipped. Octal escapes ("\040") are decoded.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// Pseudo file systems (proc, sysfs, tmpfs, cgroup, overlay, ...) and FUSE mounts that are
// neither block-backed nor a known network kind are not usable.
bool IsUsableFileSystem(std::string_view fsType, std::string_view source);
bool IsNetworkFileSystem(std::string_view fsType);
bool IsOpticalFileSystem(std::string_view fsType);

// Where the system describes its devices; tests point these at their own trees.
struct SystemPaths {
    std::filesystem::path mountInfo = "/proc/self/mountinfo";
    std::filesystem::path sysDevBlock = "/sys/dev/block";  // <major>:<minor> links
    std::filesystem::path labels = "/dev/disk/by-label";   // label -> device links
};

// Usable volumes in mount-point order; a mount point mounted over keeps only its last mount.
std::vector<Volume> ListUsableVolumes(const SystemPaths& paths = {});

// "<mount point> [<label>]", or the mount point alone when there is no label.
std::string VolumeNodeText(const Volume& volume);

// The mount point of the mount that holds `path` (longest matching mount point), "" when none.
std::string MountPointOf(const std::filesystem::path& path, const std::vector<MountEntry>& mounts);

// The folder of the running executable ("" when it cannot be read).
std::filesystem::path ProgramFolder();

}  // namespace tarnwell::ssf
