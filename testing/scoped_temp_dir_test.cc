#include "testing/scoped_temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace kestra {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Directories closed to their owner go too; what a link inside points to
// stays, with its rights untouched.
TEST(ScopedTempDirTest, RemovesClosedDirectoriesButNotWhatLinksPointTo) {
  const ScopedTempDir outside;
  std::ofstream(outside.Path("kept")) << "x";
  ASSERT_EQ(chmod(outside.path().c_str(), 0500), 0);
  std::string path;
  {
    const ScopedTempDir dir;
    path = dir.path();
    ASSERT_EQ(path.front(), '/');
    ASSERT_EQ(mkdir(dir.Path("a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.Path("a/b").c_str(), 0755), 0);
    std::ofstream(dir.Path("a/b/file")) << "text";
    ASSERT_EQ(symlink(outside.path().c_str(), dir.Path("a/link").c_str()), 0);
    ASSERT_EQ(chmod(dir.Path("a/b").c_str(), 0), 0);
    ASSERT_EQ(chmod(dir.Path("a").c_str(), 0500), 0);
  }
  EXPECT_FALSE(Exists(path));
  EXPECT_TRUE(Exists(outside.Path("kept")));
  struct stat st;
  ASSERT_EQ(stat(outside.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0500u);
}

TEST(ScopedTempDirTest, EachDirectoryIsNew) {
  const ScopedTempDir a, b;
  EXPECT_NE(a.path(), b.path());
  EXPECT_TRUE(Exists(a.path()));
  EXPECT_EQ(b.Path("x"), b.path() + "/x");
}

}  // namespace
}  // namespace kestra
