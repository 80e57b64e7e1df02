// A file list scanned while memory runs out. The test binary replaces the
// global allocation functions so that an allocation can be made to fail.
#include "library/descriptions/file_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "library/platform/real_file_system.h"
#include "testing/fake_file_system.h"
#include "testing/ordering_records.h"
#include "testing/scoped_temp_dir.h"

namespace {

// Allocations still allowed; negative means no limit. With sticky set,
// every allocation fails once the count is used up; otherwise only one.
long g_allowed = -1;
bool g_sticky = false;
bool g_failed = false;

void* Allocate(size_t size) {
  if (g_allowed == 0) {
    g_failed = true;
    if (!g_sticky) g_allowed = -1;
    throw std::bad_alloc();
  }
  if (g_allowed > 0) --g_allowed;
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace kestra {
namespace {

const int kFiles = 12;

class FileListMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    fs_.AddDirectory("/d");
    for (int i = 0; i < kFiles; ++i)
      fs_.AddFile("/d/file" + std::to_string(100 + i) + ".txt", "");
    ASSERT_EQ(fs_.ChangeDirectory("/d"), kDosOk);
  }

  // Runs Init with allowed allocations; tells whether one failed. Init
  // runs on a thread of its own, which holds no memory of records dropped
  // before, so that every record it makes is an allocation that can fail.
  bool InitWithin(FileList* list, long allowed, bool sticky) {
    std::thread([&] {
      g_failed = false;
      g_sticky = sticky;
      g_allowed = allowed;
      list->Init("/d", "*.*", 0);
      g_allowed = -1;
    }).join();
    return g_failed;
  }

  static void ExpectSorted(const FileList& list) {
    for (int i = 1; i < list.Count(); ++i)
      EXPECT_LE(list.Compare(list.At(i - 1), list.At(i)), 0) << i;
  }

  FakeFileSystem fs_;
};

// Memory that runs out at every possible point of the scan and the reading
// of the description file: the list reports status 2, keeps what it found
// in order, and nothing crashes.
TEST_F(FileListMemory, RunningOutAnywhereGivesStatus2) {
  bool completed = false;
  for (long allowed = 0; allowed < 100000 && !completed; ++allowed) {
    FileList list(&fs_, ListSettings());
    bool failed = InitWithin(&list, allowed, true);
    if (failed) {
      EXPECT_EQ(list.Status, kListOutOfMemory) << allowed;
      EXPECT_LE(list.Count(), kFiles + 2);
      ExpectSorted(list);
    } else {
      EXPECT_EQ(list.Status, kListComplete);
      EXPECT_EQ(list.Count(), kFiles + 2);
      completed = true;
    }
  }
  EXPECT_TRUE(completed);
}

// One failed allocation during the scan stops the scan, but the records
// found so far still get their descriptions.
TEST_F(FileListMemory, DescriptionsAreReadAfterAShortScan) {
  std::string lines;
  for (int i = 0; i < kFiles; ++i)
    lines += "file" + std::to_string(100 + i) + ".txt d" + std::to_string(i) + "\r\n";
  fs_.AddFile("/d/DESCRIPT.ION", lines);

  int short_scans = 0;
  bool completed = false;
  for (long allowed = 0; allowed < 100000 && !completed; ++allowed) {
    FileList list(&fs_, ListSettings());
    bool failed = InitWithin(&list, allowed, false);
    completed = !failed;
    if (!failed || list.Count() == kFiles + 2) continue;
    ++short_scans;
    EXPECT_EQ(list.Status, kListOutOfMemory);
    ExpectSorted(list);
    for (int i = 0; i < list.Count(); ++i) {
      const FileRecord* rec = list.At(i);
      if (rec->IsDir) continue;
      std::string n = rec->Name.substr(4);
      EXPECT_EQ(rec->GetDesc(), "d" + std::to_string(std::stoi(n) - 100)) << allowed;
    }
  }
  EXPECT_TRUE(completed);
  EXPECT_GT(short_scans, kFiles);
}

// A list ordered while no memory can be had: a short one needs none, a
// long one is put in the same order by the slower way, and says so.
TEST(OrderWithoutMemory, SameOrderEitherWay) {
  const std::string sixteen = "sixteen-byte-pre-a sixteen-byte-pre.b sixteen-byte-prefix";
  struct Case {
    size_t bulk;
    bool with_keys;
    std::string expected;
  } cases[] = {
      {245, true,
       ".. . Bin zz A " + BulkNames(0, 244) + " same#2 same#1 " + sixteen + " \xE9t\xE9"},
      {246, false,
       ".. . Bin zz A " + BulkNames(0, 245) + " same#2 same#1 " + sixteen + " \xE9t\xE9"},
      {289, false,
       ".. . Bin zz A " + BulkNames(0, 288) + " same#2 same#1 " + sixteen + " \xE9t\xE9"},
  };
  for (const Case& c : cases) {
    std::vector<std::unique_ptr<FileRecord>> records = OrderingRecords(c.bulk);
    g_failed = false;
    g_sticky = true;
    g_allowed = 0;
    const bool with_keys = OrderAsInserted(&records, kSortName);
    g_allowed = -1;
    EXPECT_EQ(with_keys, c.with_keys) << records.size();
    EXPECT_EQ(g_failed, !c.with_keys) << records.size();
    EXPECT_EQ(OrderedNames(records), c.expected) << records.size();
  }
}

// A directory large enough for its statuses to be read on several
// threads, loaded while one allocation fails at each possible point: the
// list either reports status 2 or is whole (a thread that cannot start
// leaves its share to the others), and never holds an entry whose status
// was not read.
TEST(FileListMemoryReal, NoEntryWithoutItsStatus) {
  constexpr int kMany = 1030;
  ScopedTempDir dir;
  for (int i = 0; i < kMany; ++i) {
    const int fd = open(dir.Path("f" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "abc", 3), 3);
    close(fd);
  }
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  RealFileSystem fs;
  fs.SetStatusThreads(3);
  bool completed = false;
  for (long allowed = 0; allowed < 100000 && !completed; ++allowed) {
    FileList list(&fs, ListSettings());
    g_failed = false;
    g_sticky = false;
    g_allowed = allowed;
    list.Init(dir.path(), "*.*", 0);
    g_allowed = -1;
    completed = !g_failed;
    if (list.Status != kListOutOfMemory) {
      EXPECT_EQ(list.Count(), kMany + 2) << allowed;
    }
    for (int i = 0; i < list.Count(); ++i) {
      const FileRecord* rec = list.At(i);
      // Every time read from the disk has a month; a status never read has none.
      ASSERT_NE(rec->Time.Month, 0) << rec->FullName() << " after " << allowed;
      if (!rec->IsDir) {
        ASSERT_EQ(rec->Size, 3) << rec->FullName() << " after " << allowed;
      }
    }
  }
  EXPECT_TRUE(completed);
  ASSERT_EQ(chdir(saved), 0);
}

}  // namespace
}  // namespace kestra
