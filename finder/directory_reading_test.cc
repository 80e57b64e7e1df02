#include "finder/directory_reading.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "finder/finder_options.h"
#include "library/descriptions/file_record.h"
#include "library/platform/directory.h"
#include "testing/fake_file_system.h"

namespace kestra {
namespace {

// One directory read with three patterns, by name order.
class DirectoryReaderTest : public ::testing::Test {
 protected:
  DirectoryReaderTest() {
    opts.Patterns = {"*.txt", "*.doc", "a.*"};
    plan.fs = &fs;
    plan.opts = &opts;
    plan.list_settings.SortCriterion = kSortName;
  }

  // Reads path into reading (emptied for reuse first).
  void Read(const std::string& path) {
    EmptyForReuse(&reading);
    std::unique_ptr<Directory> dir;
    ASSERT_EQ(fs.OpenDirectory(path, &dir), kDosOk);
    reading.dir = std::move(dir);
    DirectoryReader reader(&plan);
    reader.ReadOpened(false, &reading);
    ASSERT_EQ(reading.patterns.size(), 3u);
    for (const PatternSelection& part : reading.patterns) ASSERT_NE(part.list, nullptr);
  }

  // What pattern p lists: each entry's name and description.
  std::string Listed(size_t p) const {
    std::string text;
    const PatternSelection& part = reading.patterns[p];
    for (int i : part.selected) {
      const FileRecord& rec = *part.list->At(i);
      text += (text.empty() ? "" : " ") + rec.FullName() + "=" + std::string(rec.GetDesc());
    }
    return text;
  }

  FakeFileSystem fs;
  FinderOptions opts;
  ReadingPlan plan;
  DirectoryReading reading;
};

// The description file of a directory is parsed once whatever the number
// of patterns: they share one list, from which each selects its entries.
TEST_F(DirectoryReaderTest, PatternsShareOneParsedDescriptionFile) {
  fs.AddFile("/d/b.txt", "1");
  fs.AddFile("/d/a.txt", "1");
  fs.AddFile("/d/c.doc", "1");
  fs.AddFile("/d/a", "1");
  fs.AddFile("/d/DESCRIPT.ION", "a.txt first\r\nb.txt second\r\nc.doc third\r\na none\r\n");
  Read("/d");
  EXPECT_EQ(Listed(0), "a.txt=first b.txt=second");
  EXPECT_EQ(Listed(1), "c.doc=third");
  EXPECT_EQ(Listed(2), "a=none a.txt=first");
  EXPECT_EQ(reading.patterns[1].list, reading.patterns[0].list);
  EXPECT_EQ(reading.patterns[2].list, reading.patterns[0].list);
}

// A directory too large for one list gives each pattern its own, also when
// the reading reused was one whose patterns shared a list; the next small
// directory shares one again.
TEST_F(DirectoryReaderTest, LargeDirectoryGivesEachPatternItsOwnList) {
  fs.AddFile("/small/a.txt", "1");
  fs.AddFile("/small/DESCRIPT.ION", "a.txt small\r\n");
  for (int i = 0; i < kMaxListCapacity / 2 + 1; ++i) {
    fs.AddFile("/big/f" + std::to_string(i) + ".txt", "1");
    fs.AddFile("/big/f" + std::to_string(i) + ".dat", "1");
  }
  fs.AddFile("/big/x.doc", "1");
  fs.AddFile("/big/DESCRIPT.ION", "x.doc big\r\nf7.txt seven\r\n");

  Read("/small");
  EXPECT_EQ(Listed(0), "a.txt=small");
  EXPECT_EQ(reading.patterns[1].list, reading.patterns[0].list);

  Read("/big");
  EXPECT_NE(reading.patterns[0].list, reading.patterns[1].list);
  EXPECT_NE(reading.patterns[1].list, reading.patterns[2].list);
  EXPECT_NE(reading.patterns[0].list, reading.patterns[2].list);
  EXPECT_EQ(reading.patterns[0].selected.size(), size_t(kMaxListCapacity / 2 + 1));
  EXPECT_EQ(reading.patterns[0].list->Status, kListComplete);
  EXPECT_NE(Listed(0).find("f7.txt=seven"), std::string::npos);
  EXPECT_EQ(Listed(1), "x.doc=big");
  EXPECT_EQ(Listed(2), "");

  Read("/small");
  EXPECT_EQ(Listed(0), "a.txt=small");
  EXPECT_EQ(Listed(2), "a.txt=small");
  EXPECT_EQ(reading.patterns[2].list, reading.patterns[0].list);
}

}  // namespace
}  // namespace kestra
