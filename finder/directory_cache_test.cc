#include "finder/directory_cache.h"

#include <gtest/gtest.h>

#include "testing/fake_file_system.h"

namespace kestra {
namespace {

// Counts what reaches the file system underneath.
class CountingFileSystem : public FakeFileSystem {
 public:
  int ListDirectory(const std::string& dir,
                    std::vector<FindRecord>* entries) override {
    ++listings;
    return FakeFileSystem::ListDirectory(dir, entries);
  }
  int Stat(const std::string& path, FindRecord* record) override {
    ++stats;
    return FakeFileSystem::Stat(path, record);
  }
  int ReadFile(const std::string& path, std::string* contents) override {
    ++reads;
    return FakeFileSystem::ReadFile(path, contents);
  }
  int listings = 0, stats = 0, reads = 0;
};

TEST(DirectoryCacheTest, AnswersRepeatsFromMemoryUntilTheDirectoryChanges) {
  CountingFileSystem fs;
  fs.AddFile("/d/descript.ion", "a b\r\n");
  fs.AddFile("/e/x", "");
  fs.ChangeDirectory("/d");
  DirectoryCache cache(&fs);
  std::vector<FindRecord> entries;
  std::string text;
  FindRecord rec;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(kDosOk, cache.ListDirectory(".", &entries));
    ASSERT_EQ(kDosOk, cache.ReadFile("descript.ion", &text));
    ASSERT_EQ(kDosOk, cache.Stat("descript.ion", &rec));
  }
  EXPECT_EQ("a b\r\n", text);
  EXPECT_EQ(1, fs.listings);
  EXPECT_EQ(1, fs.reads);
  EXPECT_EQ(1, fs.stats);
  // A name the listing lacks is not looked up at all.
  EXPECT_EQ(kDosFileNotFound, cache.Stat("DESCRIPT.ION", &rec));
  EXPECT_EQ(1, fs.stats);
  // Another directory: everything is read anew.
  ASSERT_EQ(kDosOk, cache.ChangeDirectory("/e"));
  ASSERT_EQ(kDosOk, cache.ListDirectory(".", &entries));
  EXPECT_EQ(2, fs.listings);
  EXPECT_EQ(kDosFileNotFound, cache.ReadFile("descript.ion", &text));
  EXPECT_EQ(2, fs.reads);
}

}  // namespace
}  // namespace kestra
