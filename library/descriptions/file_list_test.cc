#include "library/descriptions/file_list.h"
#include "testing/unlisted_lines.h"

#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "library/platform/date_time.h"
#include "library/platform/real_file_system.h"
#include "testing/counting_file_system.h"
#include "testing/fake_file_system.h"
#include "testing/ordering_records.h"
#include "testing/scoped_temp_dir.h"

namespace kestra {
namespace {

uint32_t When(int year, int month, int day, int hour = 0, int min = 0,
              int sec = 0) {
  DateTime t;
  t.Year = uint16_t(year);
  t.Month = uint16_t(month);
  t.Day = uint16_t(day);
  t.Hour = uint16_t(hour);
  t.Min = uint16_t(min);
  t.Sec = uint16_t(sec);
  return PackDateTime(t);
}

FileRecord Rec(const std::string& name, bool dir = false, int64_t size = 0,
               uint32_t time = 0) {
  FindRecord entry;
  entry.Name = name;
  entry.Attr = dir ? kAttrDirectory : 0;
  entry.Size = size;
  entry.Time = time;
  return FileRecord::InitFromFind(entry);
}

std::vector<std::string> Names(const FileList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list.At(i)->FullName());
  return names;
}

// Sorts a fixed set of entries by every criterion. The set holds the dot
// entries, two directories and files with equal sizes, dates in the same
// minute, a dot-file and names whose order depends on byte values.
TEST(Compare, EveryCriterionOrdersTheSameSet) {
  std::vector<FileRecord> set = {
      Rec("zz.c", false, 10, When(2020, 1, 1, 10, 0, 0)),
      Rec("readme.txt", false, 2000, When(2021, 5, 1)),
      Rec("SRC", true, 0, When(2022, 1, 1)),
      Rec(".", true),
      Rec("makefile", false, 10, When(2020, 1, 1, 10, 0, 30)),
      Rec(".profile", false, 1, When(2018, 1, 1)),
      Rec("..", true),
      Rec("read.me", false, 5, When(2019, 1, 1)),
      Rec("bin", true, 0, When(2000, 1, 1)),
  };
  struct Case {
    int criterion;
    std::vector<std::string> order;
  } cases[] = {
      {1, {".", "..", "SRC", "bin", ".profile", "makefile", "read.me", "readme.txt", "zz.c"}},
      {0, {".", "..", "SRC", "bin", ".profile", "makefile", "read.me", "readme.txt", "zz.c"}},
      {9, {".", "..", "SRC", "bin", ".profile", "makefile", "read.me", "readme.txt", "zz.c"}},
      // Extension first: makefile has no extension, so "m" is its key's
      // first character and it comes after every ".ext".
      {2, {".", "..", "SRC", "bin", "zz.c", "read.me", ".profile", "readme.txt", "makefile"}},
      // Equal sizes by name.
      {3, {".", "..", "SRC", "bin", ".profile", "read.me", "makefile", "zz.c", "readme.txt"}},
      // Same minute, different seconds: by name.
      {4, {".", "..", "bin", "SRC", ".profile", "read.me", "makefile", "zz.c", "readme.txt"}},
      {5, {".", "..", "bin", "SRC", "zz.c", "readme.txt", "read.me", "makefile", ".profile"}},
      {6, {".", "..", "bin", "SRC", "makefile", "readme.txt", ".profile", "read.me", "zz.c"}},
      {7, {".", "..", "bin", "SRC", "readme.txt", "zz.c", "makefile", "read.me", ".profile"}},
      {8, {".", "..", "SRC", "bin", "readme.txt", "zz.c", "makefile", "read.me", ".profile"}},
  };
  for (const Case& c : cases) {
    ListSettings settings;
    settings.SortCriterion = c.criterion;
    FileList list(nullptr, settings);
    list.Init("", "", 100);
    for (const FileRecord& r : set) {
      auto rec = std::make_unique<FileRecord>(r);
      ASSERT_TRUE(list.Insert(&rec));
    }
    EXPECT_EQ(Names(list), c.order) << "criterion " << c.criterion;
  }
}

TEST(Compare, NullsDotsPrefixesAndBytes) {
  FileRecord dot = Rec(".", true), dotdot = Rec("..", true);
  FileRecord abc = Rec("abc"), abcd = Rec("abcd"), high = Rec("\xE9t\xE9"),
             z = Rec("z");
  EXPECT_EQ(Compare(nullptr, nullptr, 1), 0);
  EXPECT_EQ(Compare(nullptr, &abc, 1), -1);
  EXPECT_EQ(Compare(&abc, nullptr, 1), 1);
  // A dot entry given first is always the lower one, so that dot entries
  // stay in the order they arrive.
  EXPECT_EQ(Compare(&dot, &dotdot, 1), -1);
  EXPECT_EQ(Compare(&dotdot, &dot, 1), -1);
  EXPECT_EQ(Compare(&abc, &dot, 5), 1);
  EXPECT_EQ(Compare(&abc, &abcd, 1), -1);
  EXPECT_EQ(Compare(&abcd, &abc, 1), 1);
  EXPECT_EQ(Compare(&abc, &abc, 1), 0);
  EXPECT_EQ(Compare(&z, &high, 1), -1);  // bytes compare unsigned
  EXPECT_EQ(Compare(&abc, &abcd, 5), 1);
}

TEST(Compare, NumberKeysNeedMoreThan32Bits) {
  FileRecord big = Rec("a", false, int64_t(5) << 30);
  FileRecord small = Rec("b", false, int64_t(1) << 30);  // 5 GiB mod 2^32
  EXPECT_EQ(Compare(&big, &small, kSortSize), 1);
  EXPECT_EQ(Compare(&big, &small, kSortRevSize), -1);
  // YYYYMMDDhhmm of these two straddles a multiple of 2^32.
  FileRecord late = Rec("a", false, 0, When(2061, 12, 31, 23, 59));
  FileRecord later = Rec("b", false, 0, When(2062, 1, 1, 0, 0));
  EXPECT_EQ(Compare(&late, &later, kSortDate), -1);
  EXPECT_EQ(Compare(&late, &later, kSortRevDate), 1);
}

// The single pass that orders a whole scan must give exactly what
// inserting the records one by one gives, equal records included, for
// short lists and for lists of hundreds. Each record carries its place in
// the given sequence as its description.
TEST(OrderAsInserted, MatchesInsertingOneByOne) {
  std::mt19937 rng(7);
  // Short names, names alike in their first 16 bytes and beyond, and
  // bytes above 7Fh, which sort after every ASCII byte; long lists add
  // names of a, b and dots.
  const char* names[] = {"a",
                         "b",
                         "B",
                         "a.c",
                         ".x",
                         "b.c",
                         "a-very-long-name.one",
                         "a-very-long-name.two",
                         "a-very-long-name",
                         "a-very-long-nam.e",
                         "\xE9t\xE9.txt",
                         "z\x80"};
  const size_t kinds = sizeof names / sizeof names[0];
  for (int criterion = 0; criterion <= 8; ++criterion) {
    for (int round = 0; round < 36; ++round) {
      std::vector<std::unique_ptr<FileRecord>> given;
      // Rounds 27 to 29 are long enough to be sorted by the keys' bytes;
      // the last ones range over the lengths up to which files are sorted
      // by insertion (32) and a list on the stack (256), and beyond.
      int n = round < 27   ? int(rng() % 30)
              : round < 30 ? 256 + int(rng() % 500)
                           : 20 + int(rng() % 280);
      for (int i = 0; i < n; ++i) {
        int kind = int(rng() % 10);
        FileRecord r = kind == 0 ? Rec(rng() % 2 ? "." : "..", true)
                                 : Rec(names[rng() % kinds], kind == 1, int64_t(rng() % 3),
                                       When(2000 + int(rng() % 2), 1, 1, 0, 0,
                                            2 * int(rng() % 2)));
        // In long lists, also names, sizes and dates that differ from each
        // other in any one of their bytes.
        if (n >= 256 && kind >= 6) {
          std::string name(1 + rng() % 20, 'a');
          for (char& c : name) c = "ab."[rng() % 3];
          r = Rec(name, kind == 6, int64_t(rng() % (uint64_t(1) << 40)),
                  When(1980 + int(rng() % 128), 1 + int(rng() % 12), 1 + int(rng() % 28),
                       int(rng() % 24), int(rng() % 60), 2 * int(rng() % 30)));
        }
        r.AssignDesc(std::to_string(i));
        given.push_back(std::make_unique<FileRecord>(r));
      }

      // The given order, then that order sorted (as a list sorted again by
      // the same criterion), then the sorted order reversed (as a list
      // sorted the other way round). Each record's description tells its
      // place in the order it was given in.
      for (int pass = 0; pass < 3; ++pass) {
        for (size_t i = 0; i < given.size(); ++i) given[i]->AssignDesc(std::to_string(i));
        ListSettings settings;
        settings.SortCriterion = criterion;
        FileList list(nullptr, settings);
        list.Init("", "", n);
        for (const auto& r : given) {
          auto copy = std::make_unique<FileRecord>(*r);
          ASSERT_TRUE(list.Insert(&copy));
        }
        OrderAsInserted(&given, criterion);
        ASSERT_EQ(int(given.size()), list.Count());
        for (int i = 0; i < list.Count(); ++i)
          EXPECT_EQ(given[size_t(i)]->GetDesc(), list.At(i)->GetDesc())
              << "criterion " << criterion << " round " << round << " pass " << pass
              << " at " << i;
        if (pass == 1) std::reverse(given.begin(), given.end());
      }
    }
  }
}

// Records written as "name", with "/" after a directory's name and "#"
// and a description after the name of a described record ("same#1").
std::vector<std::unique_ptr<FileRecord>> Given(const std::vector<std::string>& specs) {
  std::vector<std::unique_ptr<FileRecord>> records;
  for (const std::string& spec : specs) {
    const size_t hash = spec.find('#');
    std::string name = spec.substr(0, hash);
    const bool dir = !name.empty() && name.back() == '/';
    if (dir) name.pop_back();
    auto rec = std::make_unique<FileRecord>(Rec(name, dir, 0));
    if (hash != std::string::npos) rec->AssignDesc(spec.substr(hash + 1));
    records.push_back(std::move(rec));
  }
  return records;
}

// Lists of every length near those up to which files are sorted by
// insertion (32) and a list is sorted on the stack (256), and a longer one,
// each with the dot entries apart and in their given order, two
// directories, equal records (later one first), names alike in their
// first 16 bytes and bytes above 7Fh, in every criterion.
TEST(OrderAsInserted, ListsOfEveryLengthKeepEveryRule) {
  const std::string sixteen = "sixteen-byte-pre-a sixteen-byte-pre.b sixteen-byte-prefix";
  const std::string sixteen_down = "sixteen-byte-prefix sixteen-byte-pre.b sixteen-byte-pre-a";
  // By name, the bulk files stand between these two.
  const std::string before = ".. . Bin zz A ";
  const std::string after = " same#2 same#1 " + sixteen + " \xE9t\xE9";
  struct Case {
    int criterion;
    size_t bulk;  // 11 records (7 of them files) and this many bulk files
    std::string expected;
  } cases[] = {
      {kSortName, 24, before + BulkNames(0, 23) + after},
      {kSortName, 25, before + BulkNames(0, 24) + after},
      {kSortName, 26, before + BulkNames(0, 25) + after},
      {kSortName, 244, before + BulkNames(0, 243) + after},
      {kSortName, 245, before + BulkNames(0, 244) + after},
      {kSortName, 246, before + BulkNames(0, 245) + after},
      {kSortName, 289, before + BulkNames(0, 288) + after},
      {kSortUnset, 25, before + BulkNames(0, 24) + after},
      // Every file of the same date: by name.
      {kSortDate, 24, before + BulkNames(0, 23) + after},
      {kSortRevName, 25,
       ".. . zz Bin \xE9t\xE9 " + sixteen_down + " same#2 same#1 " + BulkNames(24, 0) + " A"},
      {kSortRevName, 245,
       ".. . zz Bin \xE9t\xE9 " + sixteen_down + " same#2 same#1 " + BulkNames(244, 0) + " A"},
      {kSortRevName, 289,
       ".. . zz Bin \xE9t\xE9 " + sixteen_down + " same#2 same#1 " + BulkNames(288, 0) + " A"},
      {kSortSize, 26,
       ".. . Bin zz " + BulkNames(0, 25) + " \xE9t\xE9 same#2 same#1 " + sixteen + " A"},
      {kSortRevSize, 24,
       ".. . zz Bin A " + sixteen_down + " same#2 same#1 \xE9t\xE9 " + BulkNames(23, 0)},
      {kSortRevSize, 246,
       ".. . zz Bin A " + sixteen_down + " same#2 same#1 \xE9t\xE9 " + BulkNames(245, 0)},
      // By extension, "sixteen-byte-pre.b" has ".b" first and leads the
      // files.
      {kSortExt, 245,
       ".. . Bin zz sixteen-byte-pre.b A " + BulkNames(0, 244) +
           " same#2 same#1 sixteen-byte-pre-a sixteen-byte-prefix \xE9t\xE9"},
      {kSortRevExt, 26,
       ".. . zz Bin \xE9t\xE9 sixteen-byte-prefix sixteen-byte-pre-a same#2 same#1 " +
           BulkNames(25, 0) + " A sixteen-byte-pre.b"},
  };
  for (const Case& c : cases) {
    std::vector<std::unique_ptr<FileRecord>> records = OrderingRecords(c.bulk);
    ASSERT_EQ(records.size(), 11 + c.bulk);
    EXPECT_TRUE(OrderAsInserted(&records, c.criterion));
    EXPECT_EQ(OrderedNames(records), c.expected)
        << "criterion " << c.criterion << ", " << records.size() << " records";
  }

  struct ShortCase {
    int criterion;
    std::vector<std::string> given;
    std::string expected;
  } short_cases[] = {
      {kSortName, {}, ""},
      {kSortName, {"./"}, "."},
      {kSortRevName, {"same#1"}, "same#1"},
      {kSortName, {"same#1", "same#2"}, "same#2 same#1"},
      {kSortRevSize, {"same#1", "same#2"}, "same#2 same#1"},
      {kSortName, {"x", "../"}, ".. x"},
      {kSortRevName, {"../", "./"}, ".. ."},
      {kSortName, {"sixteen-byte-prefix", "sixteen-byte-pre.b"},
       "sixteen-byte-pre.b sixteen-byte-prefix"},
      {kSortRevName, {"sixteen-byte-pre.b", "sixteen-byte-prefix"},
       "sixteen-byte-prefix sixteen-byte-pre.b"},
      {kSortName, {"\xE9", "z/"}, "z \xE9"},
      {kSortName, {"b", "c", "a"}, "a b c"},
      {kSortRevName, {"b/", "a/", "c/"}, "c b a"},
  };
  for (const ShortCase& c : short_cases) {
    std::vector<std::unique_ptr<FileRecord>> records = Given(c.given);
    EXPECT_TRUE(OrderAsInserted(&records, c.criterion));
    EXPECT_EQ(OrderedNames(records), c.expected)
        << "criterion " << c.criterion << ", " << c.given.size() << " records";
  }
}

TEST(FileList, InsertPutsEqualRecordsInFrontAndRefusesWhenFull) {
  ListSettings settings;
  settings.SortCriterion = kSortSize;
  FileList list(nullptr, settings);
  list.Init("", "", 3);
  EXPECT_EQ(list.Capacity, 3);
  auto first = std::make_unique<FileRecord>(Rec("same", false, 1));
  first->AssignDesc("first");
  auto second = std::make_unique<FileRecord>(Rec("same", false, 1));
  second->AssignDesc("second");
  auto dot = std::make_unique<FileRecord>(Rec("..", true));
  ASSERT_TRUE(list.Insert(&first));
  ASSERT_TRUE(list.Insert(&second));
  ASSERT_TRUE(list.Insert(&dot));
  EXPECT_EQ(list.At(0)->Name, "..");
  EXPECT_EQ(list.At(1)->GetDesc(), "second");
  EXPECT_EQ(list.At(2)->GetDesc(), "first");

  auto extra = std::make_unique<FileRecord>(Rec("extra"));
  EXPECT_FALSE(list.Insert(&extra));
  ASSERT_NE(extra, nullptr);  // still the caller's
  EXPECT_EQ(list.Count(), 3);
}

TEST(FileList, EmptyPathGivesAnEmptyListOfTheLimit) {
  struct Case {
    int limit;
    int capacity;
  } cases[] = {{7, 7}, {0, 0}, {-5, 0}, {16380, 16380}, {99999, 16380}};
  for (const Case& c : cases) {
    FileList list(nullptr, ListSettings());  // no file system: no scan
    list.Init("", "*.*", c.limit);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity, c.capacity) << c.limit;
    EXPECT_EQ(list.Status, kListComplete);
  }
}

// A directory /data of a fake file system, made current.
class FileListFake : public ::testing::Test {
 protected:
  void SetUp() override {
    fs_.AddDirectory("/data");
    ASSERT_EQ(fs_.ChangeDirectory("/data"), kDosOk);
  }
  void AddFile(const std::string& name, int64_t size = 0, uint32_t time = 0) {
    fs_.AddFile("/data/" + name, std::string(size_t(size), 'x'), time);
  }
  FakeFileSystem fs_;
};

TEST_F(FileListFake, EmptyDirectoryHoldsTheDotEntries) {
  FileList list(&fs_, ListSettings());
  list.Init("/data", "*.*", 0);
  ASSERT_EQ(Names(list), (std::vector<std::string>{".", ".."}));
  EXPECT_TRUE(list.At(0)->IsDir);
  EXPECT_TRUE(list.At(1)->IsDir);
  EXPECT_EQ(list.Status, kListComplete);
  EXPECT_EQ(list.FindError, 0);
  EXPECT_EQ(list.Capacity, kMaxListCapacity);
  EXPECT_EQ(list.DescFile().name, "");
}

TEST_F(FileListFake, RevNameKeepsCaseDirectoriesFirstHiddenByChoice) {
  AddFile("b.txt");
  AddFile("A.TXT");
  AddFile(".hidden");
  fs_.AddDirectory("/data/Src");
  fs_.AddDirectory("/data/lib");
  ListSettings settings;
  settings.SortCriterion = kSortRevName;
  FileList list(&fs_, settings);
  list.Init("/data", "*.*", 0);
  EXPECT_EQ(Names(list),
            (std::vector<std::string>{".", "..", "lib", "Src", "b.txt", "A.TXT"}));

  settings.ShowHidden = true;
  FileList with_hidden(&fs_, settings);
  with_hidden.Init("/data", "*.*", 0);
  EXPECT_EQ(Names(with_hidden), (std::vector<std::string>{
                                    ".", "..", "lib", "Src", "b.txt", "A.TXT", ".hidden"}));
}

TEST_F(FileListFake, PatternMatchingNothingStillReadsTheDescriptionFile) {
  AddFile("a.txt");
  fs_.AddFile("/data/DESCRIPT.ION", "a.txt text\r\n");
  FileList list(&fs_, ListSettings());
  list.Init("/data", "*.zip", 0);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Status, kListComplete);
  EXPECT_EQ(list.FindError, 0);
  EXPECT_EQ(list.DescFile().name, "DESCRIPT.ION");
  EXPECT_EQ(UnlistedLines(list.DescFile()), (std::vector<UnlistedLine>{{"a.txt text", ""}}));
}

// A list read again fills the records it held before: nothing of the
// first directory's records (descriptions, continuation lines, program
// information, sizes, times, attributes, kinds) stays with the second's.
TEST_F(FileListFake, ReadAgainKeepsNothingOfTheRecordsBefore) {
  AddFile("a.txt", 5, 0x5A8C6000);
  ASSERT_EQ(fs_.SetAttributes("/data/a.txt", kAttrReadOnly), kDosOk);
  AddFile("b.txt");
  AddFile("a-rather-long-name.extension", 3);
  fs_.AddDirectory("/data/Sub");
  fs_.AddFile("/data/DESCRIPT.ION",
              "a.txt first\r\n  more\r\nb.txt " + std::string(300, 'x') +
                  "\r\na-rather-long-name.extension third\r\nSub dir\x04PROG\r\n");
  FileList list(&fs_, ListSettings());
  list.Init("/data", "*.*", 0);
  ASSERT_EQ(Names(list), (std::vector<std::string>{".", "..", "Sub", "a-rather-long-name.extension",
                                                   "a.txt", "b.txt"}));
  EXPECT_EQ(list.At(4)->GetDesc(), "first");
  EXPECT_EQ(list.At(4)->GetContinuation(), "  more\r\n");
  EXPECT_EQ(list.At(2)->GetProgInfo(), "\x04PROG");

  fs_.AddDirectory("/other");
  fs_.AddDirectory("/other/a.txt");
  fs_.AddFile("/other/c", "1234567", 0x4B2A1234);
  fs_.AddFile("/other/b.txt", "123456789");
  ASSERT_EQ(fs_.ChangeDirectory("/other"), kDosOk);
  list.Init("/other", "*.*", 0);
  FileList fresh(&fs_, ListSettings());
  fresh.Init("/other", "*.*", 0);
  ASSERT_EQ(Names(list), (std::vector<std::string>{".", "..", "a.txt", "b.txt", "c"}));
  ASSERT_EQ(Names(fresh), Names(list));
  const int64_t sizes[] = {0, 0, 0, 9, 7};
  for (int i = 0; i < list.Count(); ++i) {
    const FileRecord& rec = *list.At(i);
    const FileRecord& made = *fresh.At(i);
    SCOPED_TRACE(rec.FullName());
    EXPECT_EQ(rec.Name, made.Name);
    EXPECT_EQ(rec.Ext, made.Ext);
    EXPECT_EQ(rec.Size, sizes[i]);
    EXPECT_EQ(rec.Time, made.Time);
    EXPECT_EQ(rec.Attr, made.Attr);
    EXPECT_EQ(rec.IsDir, i < 3);
    EXPECT_FALSE(rec.LineRead());
    EXPECT_EQ(rec.GetDesc(), "");
    EXPECT_EQ(rec.GetContinuation(), "");
    EXPECT_EQ(rec.GetProgInfo(), "");
    EXPECT_EQ(rec.GetLineName(), "");
  }
  EXPECT_EQ(list.At(4)->Time, UnpackDateTime(0x4B2A1234));
  EXPECT_EQ(list.At(2)->Attr & kAttrReadOnly, 0);
  EXPECT_EQ(list.DescFile().name, "");
}

TEST_F(FileListFake, FullListKeepsWhatFitsAndTheOtherLines) {
  AddFile("a");
  AddFile("b");
  AddFile("c");
  fs_.AddFile("/data/descript.ion", "c see\r\na ay\r\nb bee\r\n");
  FileList list(&fs_, ListSettings());
  list.Init("/data", "*.*", 4);  // ".", "..", then the first two found
  EXPECT_EQ(Names(list), (std::vector<std::string>{".", "..", "a", "b"}));
  EXPECT_EQ(list.Status, kListTooManyFiles);
  EXPECT_EQ(list.FindError, 0);
  EXPECT_EQ(list.At(2)->GetDesc(), "ay");
  EXPECT_EQ(list.At(3)->GetDesc(), "bee");
  EXPECT_EQ(UnlistedLines(list.DescFile()), (std::vector<UnlistedLine>{{"c see", ""}}));

  FileList big(&fs_, ListSettings());
  big.Init("/data", "*.*", 99999);
  EXPECT_EQ(big.Capacity, kMaxListCapacity);
  EXPECT_EQ(big.Status, kListComplete);
}

// A file system whose directory listings fail as on a drive that is not
// ready, while single files can still be read.
class NotReadyListing : public FakeFileSystem {
 public:
  int ListDirectory(const std::string&, std::vector<FindRecord>*) override {
    return kDosNotReady;
  }
};

TEST(FileList, FailedScanKeepsItsCodeAndReadsNoDescriptions) {
  NotReadyListing fs;
  fs.AddFile("/DESCRIPT.ION", "x y\r\n");
  FileList list(&fs, ListSettings());
  list.Init("/", "*.*", 0);
  EXPECT_EQ(list.FindError, kDosNotReady);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.DescFile().name, "");
  EXPECT_TRUE(UnlistedLines(list.DescFile()).empty());
}

// A listing that memory ran out for tells nothing of the directory: a
// failed scan, never an empty directory.
class ListingOutOfMemory : public FakeFileSystem {
 public:
  int ListDirectory(const std::string&, std::vector<FindRecord>*) override {
    throw std::bad_alloc();
  }
};

TEST(FileList, AListingOutOfMemoryIsAFailedScan) {
  ListingOutOfMemory fs;
  fs.AddFile("/DESCRIPT.ION", "x y\r\n");
  FileList list(&fs, ListSettings());
  list.Init("/", "*.*", 0);
  EXPECT_EQ(list.FindError, kDosOutOfMemory);
  EXPECT_EQ(list.Status, kListOutOfMemory);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.DescFile().name, "");
}

// The load keeps the identity of the description file it read, so that a
// save can tell whether it is still that file.
TEST(FileList, TheDescriptionFilesIdentityIsKept) {
  FakeFileSystem fs;
  fs.AddFile("/d/x", "");
  fs.AddFile("/d/descript.ion", "x y\r\n");
  ASSERT_EQ(fs.ChangeDirectory("/d"), kDosOk);
  FileList list(&fs, ListSettings());
  list.Init("/d", "*.*", 0);
  FileIdentity expected;
  ASSERT_EQ(fs.Identify("/d/descript.ion", &expected), kDosOk);
  EXPECT_EQ(list.DescFile().identity, expected);
  fs.Remove("/d/descript.ion");
  list.Init("/d", "*.*", 0);
  EXPECT_FALSE(list.DescFile().identity.exists);
}

// Looking for the description file under another case of its name, or
// finding none, reads no second listing of the directory.
TEST(FileList, OneListingPerLoad) {
  for (const char* desc_name : {"Descript.Ion", ""}) {
    FakeFileSystem fake;
    CountingFileSystem fs(&fake);
    fake.AddFile("/d/a.txt", "");
    if (*desc_name) fake.AddFile(std::string("/d/") + desc_name, "A.TXT text\r\n");
    ASSERT_EQ(fs.ChangeDirectory("/d"), kDosOk);
    FileList list(&fs, ListSettings());
    list.Init("/d", "*.*", 0);
    EXPECT_EQ(fs.listings.total, 1) << desc_name;
    EXPECT_EQ(list.DescFile().name, desc_name);
    EXPECT_EQ(list.At(2)->GetDesc(), *desc_name ? "text" : "");
  }
}

TEST_F(FileListFake, ResortKeepsTextsAndFitsCapacityToCount) {
  AddFile("small", 1);
  AddFile("large", 300);
  AddFile(".dotfile", 2);
  fs_.AddDirectory("/data/sub");
  fs_.AddFile("/data/DESCRIPT.ION",
              "small s\x04p\r\nlarge l\r\n.dotfile d\r\ngone " +
                  std::string(70000, 'z') + "\r\n");
  FileList list(&fs_, ListSettings());
  list.Init("/data", "*.*", 0);
  ASSERT_EQ(Names(list), (std::vector<std::string>{".", "..", "sub", "large", "small"}));
  ListSettings by_size;
  by_size.SortCriterion = kSortRevSize;
  list.Resort(by_size);
  EXPECT_EQ(Names(list), (std::vector<std::string>{".", "..", "sub", "large", "small"}));
  by_size.SortCriterion = kSortSize;
  list.Resort(by_size);
  EXPECT_EQ(Names(list), (std::vector<std::string>{".", "..", "sub", "small", "large"}));
  EXPECT_EQ(list.Capacity, list.Count());
  EXPECT_EQ(list.At(3)->GetDesc(), "s");
  EXPECT_EQ(list.At(3)->GetProgInfo(), "\x04p");
  EXPECT_EQ(list.settings().SortCriterion, kSortSize);
  // What the save needs survives the re-sort.
  EXPECT_EQ(list.DescFile().name, "DESCRIPT.ION");
  EXPECT_EQ(UnlistedLines(list.DescFile()).size(), 2u);
  EXPECT_TRUE(list.DescFile().too_long);
}

TEST_F(FileListFake, FreeRemovesOneRecord) {
  AddFile("a");
  AddFile("b");
  FileList list(&fs_, ListSettings());
  list.Init("/data", "*.*", 0);
  int at = list.FirstThat([](const FileRecord& r) { return r.Name == "a"; });
  ASSERT_EQ(at, 2);
  list.Free(at);
  EXPECT_EQ(Names(list), (std::vector<std::string>{".", "..", "b"}));
  EXPECT_EQ(list.FirstThat([](const FileRecord& r) { return r.Name == "a"; }), -1);
}

// A real, empty temporary directory made current for the test.
class FileListRealDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_cwd_ = cwd;
    ASSERT_EQ(fs_.ChangeDirectory(dir_), kDosOk);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(old_cwd_.c_str()), 0);
  }
  void Write(const std::string& name, const std::string& contents) {
    std::ofstream(tmp_.Path(name), std::ios::binary) << contents;
  }
  ScopedTempDir tmp_;
  const std::string dir_ = tmp_.path();
  RealFileSystem fs_;
  std::string old_cwd_;
};

TEST_F(FileListRealDir, EmptyDirectoryGivesDotEntriesFirst) {
  FileList list(&fs_, ListSettings());
  list.Init(dir_, "*.*", 0);
  ASSERT_EQ(Names(list), (std::vector<std::string>{".", ".."}));
  EXPECT_EQ(list.Status, kListComplete);
  EXPECT_EQ(list.FindError, 0);
}

TEST_F(FileListRealDir, ReadsDescriptionsOfRealFiles) {
  Write("Zebra.TXT", "12345");
  Write("apple", "");
  Write(".rc", "");
  Write("descript.ion", "zebra.txt striped\r\n.rc hidden one\r\napple\tno\r\n");
  FileList list(&fs_, ListSettings());
  list.Init(dir_, "*.*", 0);
  // The description file and .rc are hidden.
  ASSERT_EQ(Names(list), (std::vector<std::string>{".", "..", "Zebra.TXT", "apple"}));
  EXPECT_EQ(list.At(2)->Size, 5);
  EXPECT_EQ(list.At(2)->GetDesc(), "striped");
  EXPECT_EQ(list.At(3)->GetDesc(), "no");  // a tab ends the name
  EXPECT_EQ(list.DescFile().name, "descript.ion");
  EXPECT_EQ(UnlistedLines(list.DescFile()), (std::vector<UnlistedLine>{{".rc hidden one", ""}}));
}

// A directory holding only the backup of a save cut short: its lines are
// the descriptions, and the backup itself counts as the description file.
TEST_F(FileListRealDir, BackupIsReadWhenTheDescriptionFileIsMissing) {
  Write("Zebra.TXT", "12345");
  Write("descript.old", "zebra.txt striped\r\n");
  FileList list(&fs_, ListSettings());
  list.Init(dir_, "*.*", 0);
  ASSERT_EQ(Names(list), (std::vector<std::string>{".", "..", "Zebra.TXT"}));
  EXPECT_EQ(list.At(2)->GetDesc(), "striped");
  EXPECT_EQ(list.DescFile().name, "descript.old");
  EXPECT_TRUE(list.DescFile().from_backup);

  ListSettings hidden;
  hidden.ShowHidden = true;
  FileList shown(&fs_, hidden);
  shown.Init(dir_, "*.*", 0);
  ASSERT_EQ(Names(shown),
            (std::vector<std::string>{".", "..", "Zebra.TXT", "descript.old"}));
  EXPECT_EQ(shown.At(3)->Attr & kAttrHidden, kAttrHidden);

  // Beside a description file, a backup is an ordinary entry and unread.
  Write("DESCRIPT.ION", "zebra.txt current\r\n");
  FileList both(&fs_, ListSettings());
  both.Init(dir_, "*.*", 0);
  ASSERT_EQ(Names(both), (std::vector<std::string>{".", "..", "Zebra.TXT", "descript.old"}));
  EXPECT_EQ(both.At(3)->Attr & kAttrHidden, 0);
  EXPECT_EQ(both.At(2)->GetDesc(), "current");
  EXPECT_FALSE(both.DescFile().from_backup);
}

}  // namespace
}  // namespace kestra
