#include "finder/directory_snapshot.h"

#include <gtest/gtest.h>

#include <memory>

#include "testing/fake_file_system.h"

namespace kestra {
namespace {

const FindRecord* Entry(const DirectorySnapshot& snapshot, const std::string& name) {
  for (const FindRecord& e : snapshot.Entries)
    if (e.Name == name) return &e;
  return nullptr;
}

// One reading gives the entries in directory order and the description
// file under any case of its name.
TEST(DirectorySnapshotTest, EntriesAndTheDescriptionFile) {
  FakeFileSystem fs;
  fs.AddFile("/d/b.zip", "12345");
  fs.AddFile("/d/a.txt", "1");
  fs.AddFile("/d/Descript.Ion", "a.txt text\r\n");
  fs.AddDirectory("/d/sub");
  std::unique_ptr<Directory> dir;
  ASSERT_EQ(fs.OpenDirectory("/d", &dir), kDosOk);
  DirectorySnapshot snapshot;
  ReadDirectorySnapshot(dir.get(), SnapshotNeeds{}, &snapshot);
  ASSERT_EQ(snapshot.Code, kDosOk);
  ASSERT_EQ(snapshot.Entries.size(), 6u);
  EXPECT_EQ(snapshot.Entries[0].Name, ".");
  EXPECT_EQ(snapshot.Entries[1].Name, "..");
  EXPECT_EQ(snapshot.DescFile.name, "Descript.Ion");
  EXPECT_FALSE(snapshot.DescFile.from_backup);
  EXPECT_TRUE(snapshot.DescRead);
  EXPECT_EQ(snapshot.DescBytes, "a.txt text\r\n");
  ASSERT_NE(Entry(snapshot, "b.zip"), nullptr);
  EXPECT_EQ(Entry(snapshot, "b.zip")->Size, 5);
}

// A description file that cannot be read is named but not read; a
// directory that cannot be listed gives its code and nothing else.
TEST(DirectorySnapshotTest, FailuresLeaveNothingBehind) {
  FakeFileSystem fs;
  fs.AddFile("/d/a.txt", "1");
  fs.AddFile("/d/DESCRIPT.ION", "a.txt text\r\n");
  fs.FailPath("/d/DESCRIPT.ION", kDosAccessDenied);
  std::unique_ptr<Directory> dir;
  ASSERT_EQ(fs.OpenDirectory("/d", &dir), kDosOk);
  DirectorySnapshot snapshot;
  snapshot.DescBytes = "stale";
  ReadDirectorySnapshot(dir.get(), SnapshotNeeds{}, &snapshot);
  EXPECT_EQ(snapshot.Code, kDosOk);
  EXPECT_EQ(snapshot.DescFile.name, "DESCRIPT.ION");
  EXPECT_FALSE(snapshot.DescRead);
  EXPECT_EQ(snapshot.DescBytes, "");

  fs.FailPath("/d", kDosNotReady);
  ReadDirectorySnapshot(dir.get(), SnapshotNeeds{}, &snapshot);
  EXPECT_EQ(snapshot.Code, kDosNotReady);
  EXPECT_TRUE(snapshot.Entries.empty());
}

// Without a description file, the backup of a save cut short stands in.
TEST(DirectorySnapshotTest, TheBackupStandsInForAMissingDescriptionFile) {
  FakeFileSystem fs;
  fs.AddFile("/d/a.txt", "1");
  fs.AddFile("/d/descript.old", "a.txt kept\r\n");
  std::unique_ptr<Directory> dir;
  ASSERT_EQ(fs.OpenDirectory("/d", &dir), kDosOk);
  DirectorySnapshot snapshot;
  ReadDirectorySnapshot(dir.get(), SnapshotNeeds{}, &snapshot);
  EXPECT_EQ(snapshot.DescFile.name, "descript.old");
  EXPECT_TRUE(snapshot.DescFile.from_backup);
  EXPECT_EQ(snapshot.DescBytes, "a.txt kept\r\n");
}

// A names-only snapshot that looks for archive names tells whether it
// found any; one that did not look says that archives may be there.
TEST(DirectorySnapshotTest, TellsWhetherAnyNameMayBeAnArchive) {
  struct Case {
    const char* file;  // a file besides a.txt, or null
    const char* dir;   // a directory, or null
    bool names_only;
    bool may_hold;
  } cases[] = {
      {nullptr, nullptr, true, false},  {"B.ZiP", nullptr, true, true},
      {"x.lzh", nullptr, true, true},   {"y.ARJ", nullptr, true, true},
      {nullptr, "d.zip", true, false},  {"zip", nullptr, true, false},
      {"x.zipx", nullptr, true, false}, {nullptr, nullptr, false, true},
  };
  for (const Case& c : cases) {
    FakeFileSystem fs;
    fs.AddFile("/d/a.txt", "1");
    if (c.file != nullptr) fs.AddFile(std::string("/d/") + c.file, "PK");
    if (c.dir != nullptr) fs.AddDirectory(std::string("/d/") + c.dir);
    std::unique_ptr<Directory> dir;
    ASSERT_EQ(fs.OpenDirectory("/d", &dir), kDosOk);
    SnapshotNeeds needs;
    needs.Detail = c.names_only ? ListingDetail::kNamesAndTypes : ListingDetail::kFullStatus;
    needs.ArchiveStatus = true;
    DirectorySnapshot snapshot;
    snapshot.MayHoldArchives = !c.may_hold;
    ReadDirectorySnapshot(dir.get(), needs, &snapshot);
    EXPECT_EQ(snapshot.MayHoldArchives, c.may_hold)
        << (c.file ? c.file : "") << (c.dir ? c.dir : "") << " " << c.names_only;
  }
}

}  // namespace
}  // namespace kestra
