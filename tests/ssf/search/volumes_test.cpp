// Which mounted volumes count as drives, and of what kind.

#include "ssf/search/volumes.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace tarnwell::ssf {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

TEST(MountInfo, ParsesFieldsAroundOptionalTagsAndDecodesEscapes) {
    // The tags between the mount options and the lone dash vary in number, here one, two and none,
    // so the later fields have to be found from the dash. The doubled backslash puts \040 in the
    // text, the octal escape for a space.
    const std::string text =
        "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
        "90 27 8:17 / /media/user/My\\040Disk rw,nosuid master:3 propagation_from:1 - vfat "
        "/dev/sdb1 rw\n"
        "garbage line without separator\n"
        "91 27 0:50 / /mnt/share rw - nfs4 server:/export rw";
    const auto mounts = ParseMountInfo(text);
    // The line without a separator is skipped and the parse goes on; the last line counts although
    // no newline ends it.
    ASSERT_EQ(mounts.size(), 3u);
    EXPECT_EQ(mounts[0].mountPoint, "/");
    EXPECT_EQ(mounts[0].fsType, "ext4");
    EXPECT_EQ(mounts[1].mountPoint, "/media/user/My Disk");
    EXPECT_EQ(mounts[1].source, "/dev/sdb1");
    EXPECT_EQ(mounts[1].device, makedev(8, 17));
    EXPECT_EQ(mounts[2].fsType, "nfs4");
    EXPECT_EQ(mounts[2].source, "server:/export");
}

TEST(MountInfo, RealFileSystemsAreUsable) {
    struct Case {
        const char* type;
        const char* source;
        bool usable;
    };
    // Types on a /dev source and network types with a host are usable; file systems whose source
    // just repeats a name are not. The fuse. prefix settles nothing: fuse.sshfs is usable and
    // fuse.portal is not.
    const Case cases[] = {
        {"ext4", "/dev/sda2", true},      {"vfat", "/dev/sdb1", true},
        {"fuseblk", "/dev/sdc1", true},   {"iso9660", "/dev/sr0", true},
        {"nfs4", "server:/x", true},      {"cifs", "//server/share", true},
        {"fuse.sshfs", "me@host:", true}, {"proc", "proc", false},
        {"sysfs", "sysfs", false},        {"tmpfs", "tmpfs", false},
        {"devtmpfs", "udev", false},      {"cgroup2", "cgroup2", false},
        {"overlay", "overlay", false},    {"fuse.portal", "portal", false},
        {"squashfs", "squashfs", false},  // a loop image would come from /dev/loopN
    };
    for (const Case& c : cases) EXPECT_EQ(IsUsableFileSystem(c.type, c.source), c.usable) << c.type;
}

TEST(Volumes, KindsLabelsAndMountPointOrder) {
    TempDir sys;
    // A removable USB disk: partition 8:17 of disk sdb, whose removable flag is 1.
    fs::create_directories(sys / "devices/sdb/sdb1");
    std::ofstream(sys / "devices/sdb/removable") << "1\n";
    std::ofstream(sys / "devices/sdb/sdb1/partition") << "1\n";
    fs::create_directories(sys / "dev-block");
    // The link leads from the device number to the partition's folder. The removable flag is not
    // there but one level up, at the disk, so the lookup has to climb from the partition.
    fs::create_symlink(sys / "devices/sdb/sdb1", sys / "dev-block/8:17");
    // The lines are not in mount point order, and their sources are names that should not exist,
    // so the machine's own devices do not affect the result.
    std::ofstream(sys / "mountinfo")
        << "30 1 8:17 / /srv/usb rw - vfat /dev/does-not-exist-sdb1 rw\n"
           "31 1 0:60 / /mnt/share rw - cifs //nas/backup rw\n"
           "32 1 0:61 / /run/media/me/DISC rw - udf /dev/does-not-exist-sr0 ro\n"
           "33 1 8:2 / / rw - ext4 /dev/does-not-exist-sda2 rw\n"
           "34 1 0:5 / /proc rw - proc proc rw\n"
           "35 1 8:33 / /media/me/Stick rw - exfat /dev/does-not-exist-sdc1 rw\n"
           "36 1 0:70 / /mnt/share rw - ext4 /dev/does-not-exist-sdd1 rw\n";  // mounted over

    SystemPaths paths;
    paths.mountInfo = sys / "mountinfo";
    paths.sysDevBlock = sys / "dev-block";
    // A label folder that does not exist must not stop the listing.
    paths.labels = sys / "no-labels";
    const auto volumes = ListUsableVolumes(paths);

    std::vector<std::pair<std::string, VolumeKind>> got;
    // Pairs let a single comparison check order, mount point and kind.
    for (const Volume& v : volumes) got.emplace_back(v.mountPoint, v.kind);
    // Sorted by mount point, with /proc left out. The disc counts as optical although it lies
    // under /run/media.
    const std::vector<std::pair<std::string, VolumeKind>> expected = {
        {"/", VolumeKind::kFixed},
        {"/media/me/Stick", VolumeKind::kRemovable},  // under /media
        {"/mnt/share", VolumeKind::kFixed},           // the ext4 mount hides the share
        {"/run/media/me/DISC", VolumeKind::kOptical},
        {"/srv/usb", VolumeKind::kRemovable},  // the disk's removable flag
    };
    EXPECT_EQ(got, expected);
}

TEST(Volumes, NodeTextAndOwningMount) {
    Volume v;
    v.mountPoint = "/media/me/USB";
    EXPECT_EQ(VolumeNodeText(v), "/media/me/USB");
    v.label = "REC 01";
    EXPECT_EQ(VolumeNodeText(v), "/media/me/USB [REC 01]");

    const std::vector<MountEntry> mounts = {{"/", "ext4", "/dev/sda1", 0},
                                            {"/media/me/USB", "vfat", "/dev/sdb1", 0},
                                            {"/media/me/USB2", "vfat", "/dev/sdc1", 0}};
    // The longest mount point that matches whole path components wins: /media/me/USB is a prefix
    // of the text /media/me/USB2/player, but not its mount. A path under no other mount falls to
    // /.
    EXPECT_EQ(MountPointOf("/media/me/USB2/player", mounts), "/media/me/USB2");
    EXPECT_EQ(MountPointOf("/media/me/USB", mounts), "/media/me/USB");
    EXPECT_EQ(MountPointOf("/home/me", mounts), "/");
}

}  // namespace
}  // namespace tarnwell::ssf
