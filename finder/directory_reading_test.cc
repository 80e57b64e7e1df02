#include "finder/directory_reading.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "finder/finder_options.h"
#include "library/descriptions/file_record.h"
#include "library/platform/directory.h"
#include "testing/fake_file_system.h"
#include "testing/forwarding_directory.h"
#include "testing/pinned_formats.h"

namespace kestra {
namespace {

// Passes every operation on to a directory it owns and counts the files
// read whole, by name.
class ReadCountingDirectory : public ForwardingDirectory {
 public:
  explicit ReadCountingDirectory(std::unique_ptr<Directory> dir)
      : ForwardingDirectory(dir.get()), dir_(std::move(dir)) {}
  int ReadFile(const std::string& name, std::string* contents) override {
    ++reads[name];
    return ForwardingDirectory::ReadFile(name, contents);
  }
  std::map<std::string, int> reads;

 private:
  std::unique_ptr<Directory> dir_;
};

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
    counted = std::make_shared<ReadCountingDirectory>(std::move(dir));
    reading.dir = counted;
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

  // The record pattern p lists for the entry named name, or null.
  const FileRecord* ListedRecord(size_t p, const std::string& name) const {
    const PatternSelection& part = reading.patterns[p];
    for (int i : part.selected)
      if (part.list->At(i)->FullName() == name) return part.list->At(i);
    return nullptr;
  }

  FakeFileSystem fs;
  std::shared_ptr<ReadCountingDirectory> counted;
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

// However many patterns there are, and whether they share one list or a
// directory too large for that gives each its own, the description file is
// read once and parsed once: an entry every pattern lists takes its
// description from the one text read.
TEST_F(DirectoryReaderTest, ThreePatternsReadAndParseTheDescriptionFileOnce) {
  opts.Patterns = {"*.txt", "f*", "*7.t*"};
  const std::string descriptions = "f7.txt seven\r\nf17.txt seventeen\r\ng9.dat nine\r\n";
  for (const std::string dir : {"/small", "/big"}) {
    fs.AddFile(dir + "/f7.txt", "1");
    fs.AddFile(dir + "/f17.txt", "1");
    fs.AddFile(dir + "/DESCRIPT.ION", descriptions);
  }
  for (int i = 0; i < 10; ++i) fs.AddFile("/small/g" + std::to_string(i) + ".dat", "1");
  for (int i = 0; i < kMaxListCapacity + 1; ++i)
    fs.AddFile("/big/g" + std::to_string(i) + ".dat", "1");

  for (const char* dir : {"/small", "/big"}) {
    SCOPED_TRACE(dir);
    Read(dir);
    EXPECT_EQ(counted->reads["DESCRIPT.ION"], 1);
    for (size_t p = 0; p < 3; ++p) {
      SCOPED_TRACE(opts.Patterns[p]);
      EXPECT_EQ(Listed(p), "f17.txt=seventeen f7.txt=seven");
      const FileRecord* seven = ListedRecord(p, "f7.txt");
      ASSERT_NE(seven, nullptr);
      EXPECT_EQ(seven->GetDesc().data(), ListedRecord(0, "f7.txt")->GetDesc().data());
    }
  }
}

// An entry's description does not depend on the patterns or the size of
// its directory: a line whose name is another case of several entries'
// names describes the first of them in list order (here reversed), whether
// the patterns share one list or each has its own.
TEST_F(DirectoryReaderTest, ALineDescribesTheSameEntryInSmallAndLargeDirectories) {
  opts.Patterns = {"read*", "*.me", "*d.*"};
  plan.list_settings.SortCriterion = kSortRevName;
  for (const std::string dir : {"/small", "/big"}) {
    fs.AddFile(dir + "/READ.ME", "1");
    fs.AddFile(dir + "/read.me", "1");
    fs.AddFile(dir + "/DESCRIPT.ION", "Read.me the line\r\n");
  }
  for (int i = 0; i < kMaxListCapacity + 1; ++i)
    fs.AddFile("/big/g" + std::to_string(i) + ".dat", "1");

  for (const char* dir : {"/small", "/big"}) {
    SCOPED_TRACE(dir);
    Read(dir);
    for (size_t p = 0; p < 3; ++p) EXPECT_EQ(Listed(p), "read.me=the line READ.ME=") << p;
  }
}

// A directory with only the backup of a save cut short takes its
// descriptions from it and does not list it, whether the patterns share one
// list or each has its own.
TEST_F(DirectoryReaderTest, BackupDescribesAndIsNotListedInSmallAndLargeDirectories) {
  opts.Patterns = {"*.txt", "*.old", "f*"};
  for (const std::string dir : {"/small", "/big"}) {
    fs.AddFile(dir + "/f7.txt", "1");
    fs.AddFile(dir + "/DESCRIPT.OLD", "f7.txt seven\r\n");
  }
  for (int i = 0; i < kMaxListCapacity + 1; ++i)
    fs.AddFile("/big/g" + std::to_string(i) + ".dat", "1");

  for (const char* dir : {"/small", "/big"}) {
    SCOPED_TRACE(dir);
    Read(dir);
    EXPECT_EQ(Listed(0), "f7.txt=seven");
    EXPECT_EQ(Listed(1), "");
    EXPECT_EQ(Listed(2), "f7.txt=seven");
  }
}

// Notes the files asked for ahead and the files opened, in one order.
class ReadLogDirectory : public ForwardingDirectory {
 public:
  ReadLogDirectory(Directory* dir, std::vector<std::string>* log)
      : ForwardingDirectory(dir), log_(log) {}
  void Prefetch(const std::string& name, size_t bytes) override {
    log_->push_back("ask " + name);
    ForwardingDirectory::Prefetch(name, bytes);
  }
  int OpenListedFile(const std::string& name, int64_t listed_size,
                     std::unique_ptr<RandomAccessFile>* file) override {
    log_->push_back("open " + name);
    return ForwardingDirectory::OpenListedFile(name, listed_size, file);
  }

 private:
  std::vector<std::string>* log_;
};

// A reading that lists the archives (a thread's, reading ahead because
// reads wait) asks for every archive before it opens the first; the walk's
// own reading, which leaves the archives to the writing, asks for none.
TEST(DirectoryReaderArchivesTest, ReadingThatListsArchivesAsksForThemFirst) {
  FakeFileSystem fs;
  fs.AddFile("/d/b.zip", "not an archive");
  fs.AddFile("/d/a.txt", "1");
  fs.AddFile("/d/c.zip", "not one either");
  FinderOptions opts;
  opts.Patterns = {"*.*"};
  opts.NoArchiveKinds();
  opts.SearchZip = true;
  const Formats formats = PinnedFormats();
  ReadingPlan plan;
  plan.fs = &fs;
  plan.opts = &opts;
  plan.list_settings.SortCriterion = kSortName;
  plan.needs.Archives = true;
  plan.archive_options.SearchZip = true;
  plan.archive_options.formats = &formats;

  for (const bool read_archives : {true, false}) {
    std::unique_ptr<Directory> inner;
    ASSERT_EQ(fs.OpenDirectory("/d", &inner), kDosOk);
    std::vector<std::string> log;
    DirectoryReading reading;
    reading.dir = std::make_shared<ReadLogDirectory>(inner.get(), &log);
    DirectoryReader reader(&plan);
    ASSERT_TRUE(reader.AllocateArchiveBuffer());
    reader.ReadOpened(read_archives, &reading);
    ASSERT_EQ(reading.snapshot.Code, kDosOk);
    EXPECT_EQ(reading.ArchivesRead, read_archives);
    std::vector<std::string> expected;
    if (read_archives) expected = {"ask b.zip", "ask c.zip", "open b.zip", "open c.zip"};
    EXPECT_EQ(log, expected) << "read_archives " << read_archives;
    reading.dir.reset();
  }
}

}  // namespace
}  // namespace kestra
