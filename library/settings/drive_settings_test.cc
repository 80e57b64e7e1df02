#include "library/settings/drive_settings.h"

#include <gtest/gtest.h>

#include "testing/fake_file_system.h"
#include "library/settings/settings.h"

namespace kestra {
namespace {

TEST(ConfiguredDrivesTest, OneLetterKeysWithTheirDirectoriesCaseKept) {
  SettingsStore store;
  store.ReadText(
      "[drives]\nd=/mnt/Data\nE = /srv/Dos \nfoo=/x\n1=/y\nf=\n"
      "[other]\ng=/not/drives\n",
      "KESTRA.INI", nullptr);
  std::vector<std::pair<char, std::string>> expected = {{'D', "/mnt/Data"},
                                                        {'E', "/srv/Dos"}};
  EXPECT_EQ(expected, ConfiguredDrives(store));
}

// The mount table and the section together: configured letters win, the
// other mounts take the next free letters after C:.
TEST(BuildDriveTableTest, MountsAndConfiguredLetters) {
  FakeFileSystem fs;
  fs.AddFile("/mounts",
             "/dev/sda1 / ext4 rw 0 0\n"
             "proc /proc proc rw 0 0\n"
             "/dev/sdb1 /home ext4 rw 0 0\n");
  fs.AddDirectory("/home");
  fs.AddDirectory("/srv/dos");
  SettingsStore store;
  store.ReadText("[drives]\nd=/srv/dos\n", "KESTRA.INI", nullptr);
  DriveTable drives;
  BuildDriveTable(&fs, store, &drives, "/mounts");
  EXPECT_EQ(drives.Summary(), "C=/ D=/srv/dos E=/home");
}

}  // namespace
}  // namespace kestra
