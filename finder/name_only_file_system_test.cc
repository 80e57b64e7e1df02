/*
 * Compares NameOnlyFileSystem with RealFileSystem on a temporary directory holding a subdirectory,
 * plain and hidden files, a read-only file and two symbolic links.
 */
#include "finder/name_only_file_system.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace kestra {
namespace {

// The listings of the full and the name-only file system agree on names,
// order and the directory and hidden bits, links followed.
TEST(NameOnlyFileSystemTest, AgreesWithFullListingOnNamesAndTypes) {
  char templ[] = "/tmp/name_only_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(templ));
  const std::string dir = templ;
  ASSERT_EQ(0, mkdir((dir + "/sub").c_str(), 0755));
  std::ofstream(dir + "/file.txt") << "abc";
  std::ofstream(dir + "/.hidden") << "x";
  std::ofstream(dir + "/DESCRIPT.ION") << "file.txt d\r\n";
  ASSERT_EQ(0, symlink("sub", (dir + "/link_to_dir").c_str()));
  ASSERT_EQ(0, symlink("nowhere", (dir + "/dangling").c_str()));
  // The name-only listing shows no read-only bit for a plain file, so only the directory and
  // hidden bits are compared below.
  ASSERT_EQ(0, chmod((dir + "/file.txt").c_str(), 0444));

  RealFileSystem full;
  NameOnlyFileSystem names;
  std::vector<FindRecord> a, b;
  ASSERT_EQ(kDosOk, full.ListDirectory(dir, &a));
  ASSERT_EQ(kDosOk, names.ListDirectory(dir, &b));
  ASSERT_EQ(a.size(), b.size());
  const uint8_t kTypeBits = kAttrDirectory | kAttrHidden;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].Name, b[i].Name);
    EXPECT_EQ(a[i].Attr & kTypeBits, b[i].Attr & kTypeBits) << a[i].Name;
  }
  // Dot entries come first because the temporary directory is not the root.
  EXPECT_EQ(".", b[0].Name);
  EXPECT_EQ("..", b[1].Name);
  // A missing directory fails at open and leaves the list empty.
  EXPECT_EQ(kDosPathNotFound, names.ListDirectory(dir + "/missing", &b));
  EXPECT_TRUE(b.empty());
  system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace kestra
