#include "testing/counting_file_system.h"

#include <gtest/gtest.h>

#include "testing/fake_file_system.h"

namespace kestra {
namespace {

TEST(CountingFileSystemTest, CountsReadsByAbsolutePathAndPassesThemOn) {
  FakeFileSystem fake;
  fake.AddFile("/d/sub/f", "text");
  CountingFileSystem fs(&fake);
  ASSERT_EQ(fs.ChangeDirectory("/d"), kDosOk);
  std::vector<FindRecord> entries;
  std::vector<std::string> names;
  std::string text;
  FindRecord record;
  EXPECT_EQ(fs.ListDirectory("sub", &entries), kDosOk);
  EXPECT_EQ(fs.ListNames("/d/sub/", &names), kDosOk);
  EXPECT_EQ(fs.ReadFile("sub/../sub/f", &text), kDosOk);
  EXPECT_EQ(text, "text");
  EXPECT_EQ(fs.Stat("missing", &record), kDosFileNotFound);
  EXPECT_EQ(fs.listings.total, 2);
  EXPECT_EQ(fs.listings.At("/d/sub"), 2);
  EXPECT_EQ(fs.reads.At("/d/sub/f"), 1);
  EXPECT_EQ(fs.stats.At("/d/missing"), 1);
  EXPECT_EQ(fs.stats.At("/d"), 0);
}

}  // namespace
}  // namespace kestra
