#include "library/platform/drives.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/fake_file_system.h"

namespace kestra {
namespace {

TEST(Drives, ParseMountTableUndoesEscapesAndSkipsBadLines) {
  const std::vector<MountEntry> mounts = ParseMountTable(
      "/dev/sda1 / ext4 rw,relatime 0 0\n"
      "\n"
      "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
      "//srv/share\\134x /mnt/tab\\011nl\\012end cifs rw 0 0\n"
      "short line\n"
      "relative mnt ext4 rw 0 0\n"
      "/dev/sdc1 /mnt/nul\\000x ext4 rw 0 0\n"
      "# a comment\n"
      "\t tmpfs \t /run\t\ttmpfs rw\r\n"
      "/dev/sdd1 /mnt/big\\777 ext4 rw 0 0\n"
      "/dev/sdd1 /mnt/odd\\04x/\\1777 ext4");
  ASSERT_EQ(mounts.size(), 5u);
  EXPECT_EQ(mounts[0].Source, "/dev/sda1");
  EXPECT_EQ(mounts[0].Point, "/");
  EXPECT_EQ(mounts[0].Type, "ext4");
  EXPECT_EQ(mounts[1].Point, "/media/usb stick");
  EXPECT_EQ(mounts[2].Source, "//srv/share\\x");
  EXPECT_EQ(mounts[2].Point, "/mnt/tab\tnl\nend");
  EXPECT_EQ(mounts[2].Type, "cifs");
  EXPECT_EQ(mounts[3].Source, "tmpfs");
  EXPECT_EQ(mounts[3].Point, "/run");
  EXPECT_EQ(mounts[3].Type, "tmpfs");
  // Incomplete escapes stay as they are; \777 is no byte.
  EXPECT_EQ(mounts[4].Point, "/mnt/odd\\04x/\x7f" "7");
}

TEST(Drives, FileSystemKinds) {
  for (const char* type : {"proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2",
                           "tmpfs", "overlay", "squashfs", "autofs", "binfmt_misc",
                           "mqueue", "nsfs", "fuse.lxcfs"}) {
    EXPECT_TRUE(IsPseudoFileSystem(type)) << type;
    EXPECT_FALSE(IsNetworkFileSystem(type)) << type;
  }
  for (const char* type : {"nfs", "nfs4", "cifs", "smb3", "9p", "fuse.sshfs", "ceph"}) {
    EXPECT_TRUE(IsNetworkFileSystem(type)) << type;
    EXPECT_FALSE(IsPseudoFileSystem(type)) << type;
  }
  for (const char* type : {"ext4", "xfs", "btrfs", "vfat", "ntfs3", "fuseblk", "iso9660", ""}) {
    EXPECT_FALSE(IsPseudoFileSystem(type)) << type;
    EXPECT_FALSE(IsNetworkFileSystem(type)) << type;
  }
}

constexpr char kLaptopMounts[] =
    "sysfs /sys sysfs rw 0 0\n"
    "proc /proc proc rw 0 0\n"
    "/dev/nvme0n1p2 / ext4 rw 0 0\n"
    "tmpfs /run tmpfs rw 0 0\n"
    "/dev/nvme0n1p1 /boot/efi vfat rw 0 0\n"
    "/dev/sda1 /home ext4 rw 0 0\n"
    "server:/export /mnt/nfs nfs4 rw 0 0\n"
    "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
    "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
    "/dev/loop0 /snap/core/1 squashfs ro 0 0\n"
    "/dev/mapper/vg-data /data xfs rw 0 0\n"
    "tmpfs /run/user/1000 tmpfs rw 0 0\n";

class DriveTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs_.AddFile("/etc/mounts", kLaptopMounts);
    fs_.AddFile("/sys/class/block/nvme0n1/removable", "0\n");
    fs_.AddFile("/sys/class/block/sda/removable", "0\n");
    fs_.AddFile("/sys/class/block/sdb/removable", "1\n");
    fs_.AddFile("/sys/class/block/sr0/removable", "1\n");
  }

  std::string Summary(const std::vector<std::pair<char, std::string>>& configured = {}) {
    table_.Build(&fs_, "/etc/mounts", configured);
    return table_.Summary();
  }

  FakeFileSystem fs_;
  DriveTable table_;
};

TEST_F(DriveTableTest, AutomaticLettersFollowTheMountTable) {
  EXPECT_EQ(Summary(),
            "C=/ D=/boot/efi E=/home F=/mnt/nfs G=/media/usb stick H=/media/cdrom I=/data");
  struct Want {
    char letter;
    const char* root;
    bool fixed;
  } wants[] = {
      {'C', "/", true},
      {'D', "/boot/efi/", true},
      {'E', "/home/", true},
      {'F', "/mnt/nfs/", false},            // network
      {'G', "/media/usb stick/", false},    // removable, told by the parent sdb
      {'H', "/media/cdrom/", false},        // removable whole device
      {'I', "/data/", true},                // unknown device counts as fixed
  };
  ASSERT_EQ(table_.drives().size(), 7u);
  for (const Want& w : wants) {
    const Drive* drive = table_.Find(w.letter);
    ASSERT_NE(drive, nullptr) << w.letter;
    EXPECT_EQ(drive->Root, w.root) << w.letter;
    EXPECT_EQ(drive->CurrentDir, w.root) << w.letter;
    EXPECT_EQ(drive->Fixed, w.fixed) << w.letter;
  }
  EXPECT_EQ(table_.Find('A'), nullptr);
  EXPECT_EQ(table_.Find('B'), nullptr);
  EXPECT_EQ(table_.Find('J'), nullptr);
  EXPECT_EQ(table_.Find('e'), table_.Find('E'));
  EXPECT_EQ(table_.LastLetter(), 'I');
}

TEST_F(DriveTableTest, ConfiguredLettersWin) {
  EXPECT_EQ(Summary({{'d', "/srv/Data/"},
                     {'C', "/srv/dos"},
                     {'x', "/home"},
                     {'c', "/ignored/second"},
                     {'1', "/bad/letter"},
                     {'Q', ""},
                     {'a', "/mnt/nfs/sub"}}),
            "A=/mnt/nfs/sub C=/srv/dos D=/srv/Data E=/ F=/boot/efi G=/mnt/nfs "
            "H=/media/usb stick I=/media/cdrom J=/data X=/home");
  EXPECT_TRUE(table_.Find('C')->Fixed);   // lies on "/"
  EXPECT_TRUE(table_.Find('X')->Fixed);   // lies on /dev/sda1
  EXPECT_FALSE(table_.Find('A')->Fixed);  // lies on the NFS mount
  EXPECT_EQ(table_.Find('D')->Root, "/srv/Data/");
  EXPECT_EQ(table_.LastLetter(), 'X');
}

TEST_F(DriveTableTest, RelativeConfiguredDirectoriesAreTakenFromTheCurrentOne) {
  fs_.AddDirectory("/home/u");
  ASSERT_EQ(fs_.ChangeDirectory("/home/u"), kDosOk);
  table_.Build(&fs_, "/etc/mounts", {{'Z', "games/../dos"}});
  ASSERT_NE(table_.Find('Z'), nullptr);
  EXPECT_EQ(table_.Find('Z')->Root, "/home/u/dos/");
}

TEST_F(DriveTableTest, UnreadableMountTableGivesRootOnly) {
  table_.Build(&fs_, "/proc/none/mounts", {});
  ASSERT_EQ(table_.drives().size(), 1u);
  EXPECT_EQ(table_.drives()[0].Letter, 'C');
  EXPECT_EQ(table_.drives()[0].Root, "/");
  EXPECT_TRUE(table_.drives()[0].Fixed);
  EXPECT_EQ(table_.Summary(), "C=/");
  fs_.FailPath("/etc/mounts", kDosAccessDenied);
  table_.Build(&fs_, "/etc/mounts", {{'E', "/srv"}});
  EXPECT_EQ(table_.Summary(), "C=/ E=/srv");
}

TEST_F(DriveTableTest, ContainerMounts) {
  // An overlay at "/" is the root; files mounted over files are no drives;
  // a point mounted twice takes its last mount.
  fs_.AddFile("/etc/hosts", "");
  fs_.AddDirectory("/data");
  table_.BuildFromMounts(&fs_,
                         ParseMountTable("overlay / overlay rw 0 0\n"
                                         "/dev/vda /etc/hosts ext4 rw 0 0\n"
                                         "/dev/vdb /data ext4 rw 0 0\n"
                                         "/dev/vdc /scratch ext4 rw 0 0\n"
                                         "tmpfs /scratch tmpfs rw 0 0\n"
                                         "tmpfs /cache tmpfs rw 0 0\n"
                                         "/dev/vdd /cache ext4 rw 0 0\n"),
                         {});
  EXPECT_EQ(table_.Summary(), "C=/ D=/data E=/cache");
  EXPECT_TRUE(table_.Find('C')->Fixed);
}

TEST_F(DriveTableTest, LettersStopAtZ) {
  std::string text = "/dev/sda1 / ext4 rw 0 0\n";
  for (int i = 0; i < 40; ++i) text += "/dev/sdx" + std::to_string(i) + " /m" + std::to_string(i) + " ext4 rw 0 0\n";
  table_.BuildFromMounts(&fs_, ParseMountTable(text), {});
  ASSERT_EQ(table_.drives().size(), 24u);  // C to Z
  EXPECT_EQ(table_.drives().back().Letter, 'Z');
  EXPECT_EQ(table_.drives().back().Root, "/m22/");
}

TEST_F(DriveTableTest, DriveOfPathTakesTheLongestRootOnComponentBoundaries) {
  fs_.AddFile("/etc/mounts",
              "/dev/sda2 / ext4 rw 0 0\n"
              "/dev/sda3 /home ext4 rw 0 0\n"
              "/dev/sda4 /home/u/big ext4 rw 0 0\n");
  Summary();
  struct Case {
    const char* path;
    char letter;
  } cases[] = {
      {"/", 'C'},          {"/etc/fstab", 'C'},   {"/home", 'D'},
      {"/home/", 'D'},     {"/home/u", 'D'},      {"/homework", 'C'},
      {"/home/u/big", 'E'}, {"/home/u/big/x/", 'E'}, {"/home/u/bigger", 'D'},
      {"relative/dir", 'C'},
  };
  for (const Case& c : cases) {
    const Drive* drive = table_.DriveOfPath(c.path);
    ASSERT_NE(drive, nullptr) << c.path;
    EXPECT_EQ(drive->Letter, c.letter) << c.path;
  }
  DriveTable empty;
  EXPECT_EQ(empty.DriveOfPath("/"), nullptr);
}

TEST_F(DriveTableTest, RememberCurrentDirectory) {
  Summary();
  table_.RememberCurrentDirectory("/home/u/docs");
  table_.RememberCurrentDirectory("/etc/");
  EXPECT_EQ(table_.Find('E')->CurrentDir, "/home/u/docs/");
  EXPECT_EQ(table_.Find('C')->CurrentDir, "/etc/");
  EXPECT_EQ(table_.Find('D')->CurrentDir, "/boot/efi/");
  table_.RememberCurrentDirectory("/home");
  EXPECT_EQ(table_.Find('E')->CurrentDir, "/home/");
}

}  // namespace
}  // namespace kestra
