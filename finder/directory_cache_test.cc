/*
 * Checks that a directory cache over a counting file system answers repeated listings, reads and
 * stats from memory, skips a lookup for a name its listing lacks, and reads anew after the
 * directory changes.
 */
#include "finder/directory_cache.h"

#include <gtest/gtest.h>

#include "testing/counting_file_system.h"
#include "testing/fake_file_system.h"

namespace kestra {
namespace {

TEST(DirectoryCacheTest, AnswersRepeatsFromMemoryUntilTheDirectoryChanges) {
  FakeFileSystem fake;
  CountingFileSystem fs(&fake);
  fake.AddFile("/d/descript.ion", "a b\r\n");
  fake.AddFile("/e/x", "");
  fs.ChangeDirectory("/d");
  DirectoryCache cache(&fs);
  std::vector<FindRecord> entries;
  std::string text;
  FindRecord rec;
  // Three rounds, so the two repeats must be answered from memory for each count below to stay at
  // one.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(kDosOk, cache.ListDirectory(".", &entries));
    ASSERT_EQ(kDosOk, cache.ReadFile("descript.ion", &text));
    ASSERT_EQ(kDosOk, cache.Stat("descript.ion", &rec));
  }
  EXPECT_EQ("a b\r\n", text);
  EXPECT_EQ(1, fs.listings.total);
  EXPECT_EQ(1, fs.reads.total);
  EXPECT_EQ(1, fs.stats.total);
  // A name the listing lacks is not looked up at all.
  EXPECT_EQ(kDosFileNotFound, cache.Stat("DESCRIPT.ION", &rec));
  EXPECT_EQ(1, fs.stats.total);
  // Another directory: everything is read anew.
  ASSERT_EQ(kDosOk, cache.ChangeDirectory("/e"));
  ASSERT_EQ(kDosOk, cache.ListDirectory(".", &entries));
  EXPECT_EQ(2, fs.listings.total);
  // The read count reaching two shows the read in /e was not answered from /d's cached text.
  EXPECT_EQ(kDosFileNotFound, cache.ReadFile("descript.ion", &text));
  EXPECT_EQ(2, fs.reads.total);
}

}  // namespace
}  // namespace kestra
