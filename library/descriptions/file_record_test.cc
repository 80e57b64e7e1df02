#include "library/descriptions/file_record.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "library/platform/date_time.h"

namespace kestra {
namespace {

TEST(InitFromFind, SplitsNamesAtTheLastDotAndKeepsCase) {
  struct Case {
    const char* entry;
    uint8_t attr;
    const char* name;
    const char* ext;
  } cases[] = {
      {"readme.txt", 0, "readme", ".txt"},
      {"README.TXT", 0, "README", ".TXT"},
      {"archive.tar.gz", 0, "archive.tar", ".gz"},
      {".profile", kAttrHidden, ".profile", ""},
      {".config.old", kAttrHidden, ".config", ".old"},
      {"Makefile", 0, "Makefile", ""},
      {"a_rather_long_file_name.markdown", 0, "a_rather_long_file_name", ".markdown"},
      {"trailing.", 0, "trailing", "."},
      {".", kAttrDirectory, ".", ""},
      {"..", kAttrDirectory, "..", ""},
      {"Src", kAttrDirectory, "Src", ""},
      {"lib.d", kAttrDirectory, "lib", ".d"},
  };
  for (const Case& c : cases) {
    FindRecord entry;
    entry.Name = c.entry;
    entry.Attr = c.attr;
    FileRecord rec = FileRecord::InitFromFind(entry);
    EXPECT_EQ(rec.Name, c.name) << c.entry;
    EXPECT_EQ(rec.Ext, c.ext) << c.entry;
    EXPECT_EQ(rec.FullName(), c.entry);
    EXPECT_EQ(rec.IsDir, (c.attr & kAttrDirectory) != 0) << c.entry;
    EXPECT_EQ(rec.Attr, c.attr);
  }
}

TEST(InitFromFind, TakesTimeAndSizeAndNoTexts) {
  DateTime when;
  when.Year = 2024;
  when.Month = 2;
  when.Day = 29;
  when.Hour = 23;
  when.Min = 59;
  when.Sec = 58;
  FindRecord entry;
  entry.Name = "big.iso";
  entry.Attr = kAttrReadOnly;
  entry.Size = int64_t(5) << 30;  // 5 GiB does not fit in 32 bits
  entry.Time = PackDateTime(when);
  FileRecord rec = FileRecord::InitFromFind(entry);
  EXPECT_EQ(rec.Time, when);
  EXPECT_EQ(rec.Size, int64_t(5) << 30);
  EXPECT_EQ(rec.GetDesc(), "");
  EXPECT_EQ(rec.GetProgInfo(), "");

  entry.Name = "dir";
  entry.Attr = kAttrDirectory;
  entry.Size = 4096;  // whatever the file system says, a directory is 0
  EXPECT_EQ(FileRecord::InitFromFind(entry).Size, 0);
}

TEST(AssignDesc, KeepsALongTextWholeAndEmptyLeavesNone) {
  FileRecord rec;
  std::string long_text(250, 'd');
  long_text[249] = 'E';
  rec.AssignDesc(long_text);
  EXPECT_EQ(rec.GetDesc().size(), 250u);
  EXPECT_EQ(rec.GetDesc().back(), 'E');
  rec.AssignDesc("");
  EXPECT_EQ(rec.GetDesc(), "");
  rec.AssignDesc("short");
  EXPECT_EQ(rec.GetDesc(), "short");
}

TEST(AssignContinuation, LinesKeptWithTheirEnds) {
  FileRecord rec;
  rec.AddContinuationLine("  more");
  rec.AddContinuationLine("\tstill more");
  EXPECT_EQ(rec.GetContinuation(), "  more\r\n\tstill more\r\n");
  rec.AssignContinuation("");
  EXPECT_EQ(rec.GetContinuation(), "");
}

TEST(AssignProgInfo, KeepsTheWholeText) {
  FileRecord rec;
  std::string info = "\x04" + std::string(300, 'p');
  rec.AssignProgInfo(info);
  EXPECT_EQ(rec.GetProgInfo(), info);
  rec.AssignProgInfo("");
  EXPECT_EQ(rec.GetProgInfo(), "");
}

// The program information, the continuation lines and the line's name
// travel with a copy of the record and are its own: setting them on one
// copy leaves the other as it was, in either direction.
TEST(FileRecordCopy, CarriesEveryTextAndKeepsItsOwn) {
  FileRecord rec;
  rec.AssignDesc("text");
  rec.AssignProgInfo("\x04info");
  rec.AddContinuationLine(" more");
  rec.SetLineName("\xCF\xF0.txt");
  FileRecord copy = rec;
  EXPECT_EQ(copy.GetDesc(), "text");
  EXPECT_EQ(copy.GetProgInfo(), "\x04info");
  EXPECT_EQ(copy.GetContinuation(), " more\r\n");
  EXPECT_EQ(copy.GetLineName(), "\xCF\xF0.txt");

  copy.AssignProgInfo("");
  copy.AssignContinuation("");
  copy.SetLineName("");
  EXPECT_EQ(copy.GetProgInfo(), "");
  EXPECT_EQ(copy.GetContinuation(), "");
  EXPECT_EQ(copy.GetLineName(), "");
  EXPECT_EQ(rec.GetProgInfo(), "\x04info");
  EXPECT_EQ(rec.GetContinuation(), " more\r\n");
  EXPECT_EQ(rec.GetLineName(), "\xCF\xF0.txt");

  FileRecord plain;
  plain = copy;  // a record whose texts were all set back to empty
  EXPECT_EQ(plain.GetProgInfo(), "");
  rec = plain;  // the rare texts go
  EXPECT_EQ(rec.GetProgInfo(), "");
  EXPECT_EQ(rec.GetContinuation(), "");
  EXPECT_EQ(rec.GetLineName(), "");
  EXPECT_EQ(rec.GetDesc(), "text");
  plain.SetLineName("name");
  EXPECT_EQ(rec.GetLineName(), "");
}

}  // namespace
}  // namespace kestra

namespace kestra {
namespace {

// Records are made and dropped in waves larger than the memory a thread
// keeps for reuse, here and on another thread: every record alive at once
// has memory of its own, and a record made again starts empty.
TEST(FileRecordMemory, RecordsMadeAgainShareNothing) {
  constexpr int kWave = 600;
  auto make = [](int wave, std::vector<std::unique_ptr<FileRecord>>* records) {
    for (int i = 0; i < kWave; ++i) {
      auto rec = std::make_unique<FileRecord>();
      EXPECT_TRUE(rec->GetDesc().empty());
      EXPECT_TRUE(rec->Name.empty());
      rec->Name = "name" + std::to_string(wave) + "_" + std::to_string(i);
      rec->AssignDesc(std::string(40, char('a' + wave)) + std::to_string(i));
      records->push_back(std::move(rec));
    }
  };
  auto check = [](int wave, const std::vector<std::unique_ptr<FileRecord>>& records) {
    ASSERT_EQ(records.size(), size_t(kWave));
    for (int i = 0; i < kWave; ++i) {
      EXPECT_EQ(records[i]->Name, "name" + std::to_string(wave) + "_" + std::to_string(i));
      EXPECT_EQ(records[i]->GetDesc(),
                std::string(40, char('a' + wave)) + std::to_string(i));
    }
  };
  std::vector<std::unique_ptr<FileRecord>> first;
  std::vector<std::unique_ptr<FileRecord>> second;
  make(0, &first);
  make(1, &second);
  first.clear();  // dropped here: kept for reuse, up to the limit
  make(2, &first);
  check(1, second);
  check(2, first);
  // Records made on another thread and dropped here, then made again.
  std::vector<std::unique_ptr<FileRecord>> other;
  std::thread([&] { make(3, &other); }).join();
  other.clear();
  second.clear();
  make(4, &other);
  make(5, &second);
  check(2, first);
  check(4, other);
  check(5, second);
}

}  // namespace
}  // namespace kestra
