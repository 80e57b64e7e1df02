#include "library/platform/real_file_system.h"

#include <algorithm>

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "library/platform/date_time.h"
#include "testing/scoped_temp_dir.h"
#include "testing/scoped_time_zone.h"

namespace kestra {
namespace {

// A fresh directory, removed with everything in it at the end, and the
// times of UTC.
class RealFileSystemTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  void Write(const std::string& name, const std::string& contents,
             time_t mtime = 1709214337) {
    std::ofstream out(Path(name), std::ios::binary);
    out << contents;
    out.close();
    SetTime(name, mtime);
  }
  void SetTime(const std::string& name, time_t mtime) {
    struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path(name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  }
  mode_t Mode(const std::string& name) {
    struct stat st;
    EXPECT_EQ(stat(Path(name).c_str(), &st), 0);
    return st.st_mode & 07777;
  }

  ScopedTimeZone utc_{"UTC"};
  ScopedTempDir tmp_;
  const std::string dir_ = tmp_.path();
  RealFileSystem fs_;
};

const FindRecord* FindByName(const std::vector<FindRecord>& entries,
                             const std::string& name) {
  for (const FindRecord& e : entries)
    if (e.Name == name) return &e;
  return nullptr;
}

TEST_F(RealFileSystemTest, ListDirectoryGivesEveryEntryWithItsData) {
  Write("a.txt", "hello");
  Write(".hidden", "");
  Write("DESCRIPT.ION", "a.txt greeting\r\n");
  Write("locked", "x");
  ASSERT_EQ(chmod(Path("locked").c_str(), 0444), 0);
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
  Write("sub/inner", "123");
  SetTime("sub", 315532800);
  ASSERT_EQ(symlink("a.txt", Path("link").c_str()), 0);
  ASSERT_EQ(symlink("sub", Path("dirlink").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", Path("dangling").c_str()), 0);

  std::vector<FindRecord> entries;
  ASSERT_EQ(fs_.ListDirectory(dir_, &entries), kDosOk);
  ASSERT_EQ(entries.size(), 9u);  // . .. and seven readable entries
  EXPECT_EQ(entries[0].Name, ".");
  EXPECT_EQ(entries[1].Name, "..");
  EXPECT_EQ(entries[0].Attr, kAttrDirectory);
  EXPECT_EQ(entries[1].Attr & kAttrDirectory, kAttrDirectory);
  EXPECT_EQ(FindByName(entries, "dangling"), nullptr);

  struct Want {
    const char* name;
    uint8_t attr;
    int64_t size;
  } wants[] = {
      {"a.txt", 0, 5},
      {".hidden", kAttrHidden, 0},
      {"DESCRIPT.ION", kAttrHidden, 16},
      {"locked", kAttrReadOnly, 1},
      {"sub", kAttrDirectory, 0},
      {"link", 0, 5},
      {"dirlink", kAttrDirectory, 0},
  };
  for (const Want& w : wants) {
    const FindRecord* e = FindByName(entries, w.name);
    ASSERT_NE(e, nullptr) << w.name;
    EXPECT_EQ(e->Attr, w.attr) << w.name;
    EXPECT_EQ(e->Size, w.size) << w.name;
  }
  EXPECT_EQ(FindByName(entries, "a.txt")->Time, PackUnixTime(1709214337));
  EXPECT_EQ(FindByName(entries, "link")->Time, PackUnixTime(1709214337));
  EXPECT_EQ(FindByName(entries, "sub")->Time, PackUnixTime(315532800));
}

TEST_F(RealFileSystemTest, DotEntriesComeFirstEvenInAFullDirectory) {
  for (int i = 0; i < 300; ++i) Write("f" + std::to_string(i), "");
  std::vector<FindRecord> entries;
  ASSERT_EQ(fs_.ListDirectory(dir_ + "/", &entries), kDosOk);
  ASSERT_EQ(entries.size(), 302u);
  EXPECT_EQ(entries[0].Name, ".");
  EXPECT_EQ(entries[1].Name, "..");
  for (size_t i = 2; i < entries.size(); ++i) {
    EXPECT_NE(entries[i].Name, ".");
    EXPECT_NE(entries[i].Name, "..");
  }
}

// A directory too large for one thread to read the statuses of: files of
// sizes and times of their own, directories, links to both, and dangling
// and looping links, which every listing leaves out. One thread and
// several give the same listing, entry for entry.
TEST_F(RealFileSystemTest, LargeDirectoryListsTheSameOnOneThreadAndOnSeveral) {
  constexpr int kEach = 500;
  // In a directory of its own: ".." is then the fresh directory, whose
  // time no other program changes between the listings.
  ASSERT_EQ(mkdir(Path("big").c_str(), 0755), 0);
  const std::string big = Path("big");
  for (int i = 0; i < kEach; ++i) {
    const std::string n = std::to_string(i);
    Write("big/file" + n, std::string(size_t(i % 97), 'x'), 315532800 + time_t(i) * 86461);
    ASSERT_EQ(mkdir(Path("big/dir" + n).c_str(), 0755), 0);
    ASSERT_EQ(symlink(("file" + n).c_str(), Path("big/filelink" + n).c_str()), 0);
    ASSERT_EQ(symlink(("dir" + n).c_str(), Path("big/dirlink" + n).c_str()), 0);
    ASSERT_EQ(symlink(("gone" + n).c_str(), Path("big/dangling" + n).c_str()), 0);
    ASSERT_EQ(symlink(("loop" + n).c_str(), Path("big/loop" + n).c_str()), 0);
  }

  RealFileSystem one;
  one.SetStatusThreads(1);
  std::vector<FindRecord> alone;
  ASSERT_EQ(one.ListDirectory(big, &alone), kDosOk);
  // "." and "..", then the files, directories and both kinds of good link.
  ASSERT_EQ(alone.size(), 2002u);
  EXPECT_EQ(alone[0].Name, ".");
  EXPECT_EQ(alone[1].Name, "..");
  for (const char* gone : {"dangling0", "dangling499", "loop0", "loop499"})
    EXPECT_EQ(FindByName(alone, gone), nullptr) << gone;
  const FindRecord* file = FindByName(alone, "file96");
  const FindRecord* link = FindByName(alone, "filelink96");
  const FindRecord* dir_link = FindByName(alone, "dirlink7");
  ASSERT_NE(file, nullptr);
  ASSERT_NE(link, nullptr);
  ASSERT_NE(dir_link, nullptr);
  EXPECT_EQ(file->Size, 96);
  EXPECT_EQ(link->Size, 96);
  EXPECT_EQ(link->Time, PackUnixTime(315532800 + 96 * 86461));
  EXPECT_EQ(dir_link->Attr, kAttrDirectory);

  for (int threads : {2, 3, 4, kStatusThreadsAutomatic}) {
    RealFileSystem several;
    several.SetStatusThreads(threads);
    std::vector<FindRecord> shared(3);  // left from an earlier listing
    ASSERT_EQ(several.ListDirectory(big, &shared), kDosOk) << threads;
    EXPECT_TRUE(shared == alone) << threads << " threads";
    EXPECT_EQ(several.ListDirectory(Path("missing"), &shared), kDosPathNotFound);
    EXPECT_TRUE(shared.empty()) << threads << " threads";
  }
}

TEST_F(RealFileSystemTest, RootHasNoDotEntries) {
  std::vector<FindRecord> entries;
  ASSERT_EQ(fs_.ListDirectory("/", &entries), kDosOk);
  ASSERT_FALSE(entries.empty());
  for (const FindRecord& e : entries) {
    EXPECT_NE(e.Name, ".");
    EXPECT_NE(e.Name, "..");
  }
  ASSERT_EQ(fs_.ListDirectory("/tmp/..", &entries), kDosOk);
  EXPECT_EQ(FindByName(entries, ".."), nullptr);
}

TEST_F(RealFileSystemTest, ListDirectoryFailures) {
  Write("file", "x");
  std::vector<FindRecord> entries;
  EXPECT_EQ(fs_.ListDirectory(Path("missing"), &entries), kDosPathNotFound);
  EXPECT_EQ(fs_.ListDirectory(Path("file"), &entries), kDosPathNotFound);
  EXPECT_TRUE(entries.empty());
}

TEST_F(RealFileSystemTest, SizesAreSixtyFourBit) {
  const int fd = open(Path("big").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  const off_t five_gib = off_t{5} << 30;
  ASSERT_EQ(ftruncate(fd, five_gib), 0);
  close(fd);
  std::vector<FindRecord> entries;
  ASSERT_EQ(fs_.ListDirectory(dir_, &entries), kDosOk);
  ASSERT_NE(FindByName(entries, "big"), nullptr);
  EXPECT_EQ(FindByName(entries, "big")->Size, int64_t{5} << 30);
  FindRecord record;
  ASSERT_EQ(fs_.Stat(Path("big"), &record), kDosOk);
  EXPECT_EQ(record.Size, int64_t{5} << 30);
}

TEST_F(RealFileSystemTest, StatNamesTheLastComponent) {
  Write(".profile", "abc");
  ASSERT_EQ(mkdir(Path("d").c_str(), 0755), 0);
  FindRecord record;
  ASSERT_EQ(fs_.Stat(Path(".profile"), &record), kDosOk);
  EXPECT_EQ(record.Name, ".profile");
  EXPECT_EQ(record.Attr, kAttrHidden);
  EXPECT_EQ(record.Size, 3);
  ASSERT_EQ(fs_.Stat(Path("d/"), &record), kDosOk);
  EXPECT_EQ(record.Name, "d");
  EXPECT_EQ(record.Attr, kAttrDirectory);
  EXPECT_EQ(fs_.Stat(Path("none"), &record), kDosFileNotFound);
  EXPECT_EQ(fs_.Stat(Path("none/x"), &record), kDosFileNotFound);
}

TEST_F(RealFileSystemTest, CurrentDirectoryEndsInSlash) {
  const std::string saved = fs_.CurrentDirectory();
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved.back(), '/');
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
  ASSERT_EQ(fs_.ChangeDirectory(Path("sub")), kDosOk);
  char real[PATH_MAX];
  ASSERT_NE(realpath(Path("sub").c_str(), real), nullptr);
  EXPECT_EQ(fs_.CurrentDirectory(), std::string(real) + "/");
  ASSERT_EQ(fs_.ChangeDirectory("/"), kDosOk);
  EXPECT_EQ(fs_.CurrentDirectory(), "/");
  EXPECT_EQ(fs_.ChangeDirectory(Path("missing")), kDosPathNotFound);
  EXPECT_EQ(fs_.ChangeDirectory(""), kDosPathNotFound);
  EXPECT_EQ(fs_.CurrentDirectory(), "/");
  ASSERT_EQ(fs_.ChangeDirectory(saved), kDosOk);
}

TEST_F(RealFileSystemTest, ReadFileIsByteExact) {
  std::string contents("a\0b\r\n\x1a\xff", 7);
  contents += std::string(100000, 'z');
  Write("bin", contents);
  std::string got = "stale";
  ASSERT_EQ(fs_.ReadFile(Path("bin"), &got), kDosOk);
  EXPECT_EQ(got, contents);
  Write("empty", "");
  ASSERT_EQ(fs_.ReadFile(Path("empty"), &got), kDosOk);
  EXPECT_EQ(got, "");
}

TEST_F(RealFileSystemTest, ReadFileReadsFilesWithoutAStatedSize) {
  // /proc files report size 0 but have contents.
  std::string got;
  if (fs_.ReadFile("/proc/self/status", &got) != kDosOk) GTEST_SKIP();
  EXPECT_NE(got.find("Name:"), std::string::npos);
  // Longer than the first buffer: the read must go on to the end.
  ASSERT_EQ(fs_.ReadFile("/proc/self/smaps", &got), kDosOk);
  EXPECT_GT(got.size(), 8192u);
  EXPECT_EQ(got.back(), '\n');
}

// A whole-file read takes up to kMaxReadFileSize bytes; a larger file,
// such as a sparse one whose size says terabytes, is refused before any
// room is made for it, through the file system and through a directory.
TEST_F(RealFileSystemTest, ReadFileRefusesFilesLargerThanItsLimit) {
  struct Case {
    const char* name;
    off_t size;
    int want;
  } cases[] = {
      {"limit", off_t(kMaxReadFileSize), kDosOk},
      {"over", off_t(kMaxReadFileSize) + 1, kDosOutOfMemory},
      {"terabytes", off_t{2} << 40, kDosOutOfMemory},
      {"exbibytes", off_t{4} << 60, kDosOutOfMemory},
  };
  std::unique_ptr<Directory> dir;
  ASSERT_EQ(fs_.OpenDirectory(dir_, &dir), kDosOk);
  for (const Case& c : cases) {
    const int fd = open(Path(c.name).c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    const bool made = ftruncate(fd, c.size) == 0;
    close(fd);
    // The file system may hold no file that large.
    if (!made) continue;
    std::string got = "stale";
    EXPECT_EQ(fs_.ReadFile(Path(c.name), &got), c.want) << c.name;
    EXPECT_EQ(got.size(), c.want == kDosOk ? size_t(c.size) : 0u) << c.name;
    got = "stale";
    EXPECT_EQ(dir->ReadFile(c.name, &got), c.want) << c.name;
    EXPECT_EQ(got.size(), c.want == kDosOk ? size_t(c.size) : 0u) << c.name;
    ASSERT_EQ(unlink(Path(c.name).c_str()), 0);
  }
}

TEST_F(RealFileSystemTest, ReadFileRefusesWhatIsNotARegularFile) {
  std::string got;
  ASSERT_EQ(mkdir(Path("d").c_str(), 0755), 0);
  EXPECT_EQ(fs_.ReadFile(Path("d"), &got), kDosAccessDenied);
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
  EXPECT_EQ(fs_.ReadFile(Path("fifo"), &got), kDosAccessDenied);  // no hang
  EXPECT_EQ(fs_.ReadFile("/dev/zero", &got), kDosAccessDenied);
  EXPECT_EQ(fs_.ReadFile(Path("missing"), &got), kDosFileNotFound);
  EXPECT_EQ(fs_.ReadFile(Path("missing/x"), &got), kDosFileNotFound);
}

TEST_F(RealFileSystemTest, OpenRandomAccessReadsRegularFilesOnly) {
  Write("data", "0123456789");
  std::unique_ptr<RandomAccessFile> file;
  ASSERT_EQ(fs_.OpenRandomAccess(Path("data"), &file), kDosOk);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Length(), 10u);
  uint8_t got[8] = {};
  EXPECT_EQ(file->ReadAt(7, got, 8), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 3), "789");
  EXPECT_EQ(file->ReadAt(10, got, 8), 0);
  EXPECT_EQ(file->Close(), kDosOk);
  EXPECT_EQ(file->ReadAt(0, got, 8), -1);

  ASSERT_EQ(mkdir(Path("d").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
  for (const std::string& path : {Path("d"), Path("fifo"), std::string("/dev/zero")}) {
    EXPECT_EQ(fs_.OpenRandomAccess(path, &file), kDosAccessDenied) << path;
    EXPECT_EQ(file, nullptr);
  }
  EXPECT_EQ(fs_.OpenRandomAccess(Path("missing"), &file), kDosFileNotFound);
}

TEST_F(RealFileSystemTest, ListedFileLearnsItsLengthFromItsFirstRead) {
  Write("small", "0123456789");
  Write("large", std::string(5000, 'x') + "end");
  ASSERT_EQ(mkdir(Path("d").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", Path("zero").c_str()), 0);
  std::unique_ptr<Directory> dir;
  ASSERT_EQ(fs_.OpenDirectory(dir_, &dir), kDosOk);
  uint8_t got[4096] = {};
  uint64_t length = 0;

  // Shorter than the read: the read tells the length.
  std::unique_ptr<RandomAccessFile> file;
  ASSERT_EQ(dir->OpenListedFile("small", 0, &file), kDosOk);
  EXPECT_EQ(file->ReadStart(got, sizeof got, &length), 10);
  EXPECT_EQ(length, 10u);
  EXPECT_EQ(file->ReadAt(7, got, 8), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 3), "789");
  EXPECT_EQ(file->Close(), kDosOk);

  // Longer: its status tells, and every byte is there to read.
  ASSERT_EQ(dir->OpenListedFile("large", 0, &file), kDosOk);
  EXPECT_EQ(file->ReadStart(got, sizeof got, &length), 4096);
  EXPECT_EQ(length, 5003u);
  EXPECT_EQ(file->ReadAt(5000, got, 8), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 3), "end");

  // Asked for its length first, it reads its status.
  ASSERT_EQ(dir->OpenListedFile("small", 0, &file), kDosOk);
  EXPECT_EQ(file->Length(), 10u);

  // A size listed is its length: what the file gained since is not read.
  ASSERT_EQ(dir->OpenListedFile("large", 4000, &file), kDosOk);
  EXPECT_EQ(file->ReadStart(got, sizeof got, &length), 4000);
  EXPECT_EQ(length, 4000u);

  // What is no regular file fails its reads: no wait on a FIFO, no read
  // without end of a device.
  for (const char* name : {"d", "fifo", "zero"}) {
    ASSERT_EQ(dir->OpenListedFile(name, 0, &file), kDosOk) << name;
    EXPECT_EQ(file->ReadStart(got, sizeof got, &length), -1) << name;
    EXPECT_EQ(file->ReadAt(0, got, 8), -1) << name;
  }
  EXPECT_EQ(dir->OpenListedFile("missing", 0, &file), kDosFileNotFound);
}

// The number of descriptors the process holds open.
size_t OpenDescriptors() {
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

// Asking for a file's start ahead leaves no descriptor open and changes
// nothing of what is read after it; what cannot be opened, or is no
// regular file, is passed over.
TEST_F(RealFileSystemTest, PrefetchLeavesNothingOpenAndChangesNothing) {
  Write("small", "0123456789");
  ASSERT_EQ(mkdir(Path("d").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
  std::unique_ptr<Directory> dir;
  ASSERT_EQ(fs_.OpenDirectory(dir_, &dir), kDosOk);
  const size_t open_before = OpenDescriptors();
  for (const char* name : {"small", "d", "fifo", "missing"}) dir->Prefetch(name, 4096);
  EXPECT_EQ(OpenDescriptors(), open_before);
  std::string contents;
  ASSERT_EQ(dir->ReadFile("small", &contents), kDosOk);
  EXPECT_EQ(contents, "0123456789");
}

// A listing of names and types agrees with the full one on names, order
// and the directory and hidden bits (links followed), and reads no status
// of plain files and directories.
TEST_F(RealFileSystemTest, NamesAndTypesListingSkipsTheStatus) {
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
  Write("file.txt", "abc");
  Write(".hidden", "x");
  Write("DESCRIPT.ION", "file.txt d\r\n");
  ASSERT_EQ(symlink("sub", Path("link_to_dir").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", Path("dangling").c_str()), 0);
  ASSERT_EQ(chmod(Path("file.txt").c_str(), 0444), 0);

  RealFileSystem names(ListingDetail::kNamesAndTypes);
  std::vector<FindRecord> full, quick;
  ASSERT_EQ(fs_.ListDirectory(dir_, &full), kDosOk);
  ASSERT_EQ(names.ListDirectory(dir_, &quick), kDosOk);
  ASSERT_EQ(full.size(), quick.size());
  const uint8_t kTypeBits = kAttrDirectory | kAttrHidden;
  for (size_t i = 0; i < full.size(); ++i) {
    EXPECT_EQ(full[i].Name, quick[i].Name);
    EXPECT_EQ(full[i].Attr & kTypeBits, quick[i].Attr & kTypeBits) << full[i].Name;
  }
  EXPECT_EQ(quick[0].Name, ".");
  EXPECT_EQ(quick[1].Name, "..");
  EXPECT_EQ(FindByName(quick, "dangling"), nullptr);
  const FindRecord* file = FindByName(quick, "file.txt");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Size, 0);
  EXPECT_EQ(file->Attr & kAttrReadOnly, 0);
  EXPECT_EQ(FindByName(full, "file.txt")->Size, 3);
  const FindRecord* link = FindByName(quick, "link_to_dir");
  ASSERT_NE(link, nullptr);
  EXPECT_NE(link->Attr & kAttrDirectory, 0);

  EXPECT_EQ(names.ListDirectory(Path("missing"), &quick), kDosPathNotFound);
  EXPECT_TRUE(quick.empty());
  // The device of a real directory found by IsRealDirectory.
  uint64_t a = 0, b = 0;
  ASSERT_TRUE(names.IsRealDirectory(Path("sub")));
  ASSERT_EQ(names.DeviceOf(Path("sub"), &a), kDosOk);
  ASSERT_EQ(fs_.DeviceOf(Path("sub"), &b), kDosOk);
  EXPECT_EQ(a, b);
  EXPECT_FALSE(names.IsRealDirectory(Path("link_to_dir")));
}

// An open directory reaches its entries relative to itself, so it keeps
// working when its path changes, and never enters a symbolic link.
TEST_F(RealFileSystemTest, OpenDirectoryReachesEntriesRelativeToIt) {
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
  Write("sub/f.txt", "abc");
  ASSERT_EQ(symlink("sub", Path("link").c_str()), 0);
  std::unique_ptr<Directory> dir;
  ASSERT_EQ(fs_.OpenDirectory(dir_, &dir), kDosOk);
  std::unique_ptr<Directory> sub;
  EXPECT_EQ(dir->OpenSubdirectory("link", &sub), kDosPathNotFound);
  EXPECT_EQ(sub, nullptr);
  EXPECT_EQ(dir->OpenSubdirectory("missing", &sub), kDosPathNotFound);
  ASSERT_EQ(dir->OpenSubdirectory("sub", &sub), kDosOk);
  EXPECT_EQ(sub->Device(), dir->Device());

  ASSERT_EQ(rename(Path("sub").c_str(), Path("moved").c_str()), 0);
  std::string text;
  EXPECT_EQ(sub->ReadFile("f.txt", &text), kDosOk);
  EXPECT_EQ(text, "abc");
  FindRecord rec;
  ASSERT_EQ(sub->Stat("f.txt", &rec), kDosOk);
  EXPECT_EQ(rec.Name, "f.txt");
  EXPECT_EQ(rec.Size, 3);
  std::unique_ptr<RandomAccessFile> file;
  ASSERT_EQ(sub->OpenRandomAccess("f.txt", &file), kDosOk);
  EXPECT_EQ(file->Length(), 3u);
  std::vector<FindRecord> entries;
  ASSERT_EQ(sub->List(ListingDetail::kNamesAndTypes, &entries), kDosOk);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[2].Name, "f.txt");
  // A second listing reads the directory again from its start.
  ASSERT_EQ(sub->List(ListingDetail::kFullStatus, &entries), kDosOk);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[2].Name, "f.txt");
  EXPECT_EQ(entries[2].Size, 3);
  EXPECT_EQ(sub->ReadFile("missing", &text), kDosFileNotFound);
  // The size alone, through links, 0 for a directory.
  ASSERT_EQ(mkdir(Path("moved/d").c_str(), 0755), 0);
  ASSERT_EQ(symlink("f.txt", Path("moved/to-f").c_str()), 0);
  int64_t size = -1;
  ASSERT_EQ(sub->Size("f.txt", &size), kDosOk);
  EXPECT_EQ(size, 3);
  ASSERT_EQ(sub->Size("to-f", &size), kDosOk);
  EXPECT_EQ(size, 3);
  ASSERT_EQ(sub->Size("d", &size), kDosOk);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(sub->Size("missing", &size), kDosFileNotFound);
  EXPECT_EQ(fs_.OpenDirectory(Path("moved/f.txt"), &sub), kDosPathNotFound);
}

// A subdirectory is held when its entries can be reached, as a lookup of
// "." inside it tells, whether or not it is this process's own and
// whatever the directory held before it: the status of one's own
// directory comes from its descriptor, of any other through ".".
TEST_F(RealFileSystemTest, SubdirectoryIsHeldWhenItCanBeSearched) {
  const mode_t modes[] = {0700, 0600, 0755, 0100, 0000, 0500, 0644, 0711};
  for (size_t i = 0; i < std::size(modes); ++i) {
    const std::string name = "m" + std::to_string(i);
    ASSERT_EQ(mkdir(Path(name).c_str(), 0700), 0);
    ASSERT_EQ(mkdir(Path(name + "/in").c_str(), 0700), 0);
    ASSERT_EQ(chmod(Path(name).c_str(), modes[i]), 0);
  }
  std::unique_ptr<Directory> dir;
  ASSERT_EQ(fs_.OpenDirectory(dir_, &dir), kDosOk);
  // Twice over, so that each kind of directory follows each other kind.
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < std::size(modes); ++i) {
      const size_t at = round == 0 ? i : std::size(modes) - 1 - i;
      const std::string name = "m" + std::to_string(at);
      const int fd = open(Path(name).c_str(), O_RDONLY | O_DIRECTORY);
      struct stat st;
      const bool searchable = fd >= 0 && fstatat(fd, ".", &st, 0) == 0;
      if (fd >= 0) close(fd);
      std::unique_ptr<Directory> sub;
      const int code = dir->OpenSubdirectory(name, &sub);
      EXPECT_EQ(code == kDosOk, searchable) << std::oct << modes[at];
      if (code != kDosOk) continue;
      ASSERT_EQ(stat(Path(name).c_str(), &st), 0);
      EXPECT_EQ(sub->Inode(), uint64_t(st.st_ino));
      EXPECT_EQ(sub->Device(), uint64_t(st.st_dev));
      // Held, it reaches its entries.
      std::unique_ptr<Directory> in;
      EXPECT_EQ(sub->OpenSubdirectory("in", &in), kDosOk) << std::oct << modes[at];
    }
  }
  for (size_t i = 0; i < std::size(modes); ++i)
    ASSERT_EQ(chmod(Path("m" + std::to_string(i)).c_str(), 0700), 0);
}

// The stamps that come with a listing are those of the entries beside
// them, also where entries whose status cannot be read were left out.
TEST_F(RealFileSystemTest, StampedListingGivesEachEntryItsOwnStamp) {
  for (int i = 0; i < 12; ++i) {
    Write("f" + std::to_string(i), std::string(size_t(i) * 7, 'x'), 1709214337 + i * 3600);
    ASSERT_EQ(symlink(("gone" + std::to_string(i)).c_str(),
                      Path("dangling" + std::to_string(i)).c_str()),
              0);
  }
  ASSERT_EQ(symlink("f5", Path("to-f5").c_str()), 0);
  std::unique_ptr<Directory> dir;
  ASSERT_EQ(fs_.OpenDirectory(dir_, &dir), kDosOk);
  std::vector<FindRecord> entries;
  std::vector<std::optional<FileStamp>> stamps;
  ASSERT_EQ(dir->ListStamped(&entries, &stamps), kDosOk);
  ASSERT_EQ(entries.size(), 15u);  // ".", "..", twelve files and the link
  ASSERT_EQ(stamps.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].Name);
    FileStamp expected;
    ASSERT_EQ(dir->Stamp(entries[i].Name, &expected), kDosOk);
    ASSERT_TRUE(stamps[i].has_value());
    EXPECT_EQ(*stamps[i], expected);
  }
  // The same entries as the plain listing.
  std::vector<FindRecord> listed;
  ASSERT_EQ(dir->List(ListingDetail::kFullStatus, &listed), kDosOk);
  EXPECT_EQ(listed, entries);
}

TEST_F(RealFileSystemTest, ListNamesGivesNamesWithoutDotEntries) {
  Write("a.txt", "a");
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink("nowhere", Path("dangling").c_str()), 0);
  std::vector<std::string> names;
  ASSERT_EQ(fs_.ListNames(dir_, &names), kDosOk);
  std::sort(names.begin(), names.end());
  // No status is read, so even a dangling link is named.
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "dangling", "sub"}));
  EXPECT_EQ(fs_.ListNames(Path("missing"), &names), kDosPathNotFound);
  EXPECT_TRUE(names.empty());
}

TEST_F(RealFileSystemTest, RenameNeverReplaces) {
  Write("DESCRIPT.ION", "new");
  Write("DESCRIPT.OLD", "old");
  EXPECT_EQ(fs_.Rename(Path("DESCRIPT.ION"), Path("DESCRIPT.OLD")), kDosAccessDenied);
  std::string got;
  ASSERT_EQ(fs_.ReadFile(Path("DESCRIPT.OLD"), &got), kDosOk);
  EXPECT_EQ(got, "old");
  ASSERT_EQ(fs_.ReadFile(Path("DESCRIPT.ION"), &got), kDosOk);
  EXPECT_EQ(got, "new");

  ASSERT_EQ(fs_.Remove(Path("DESCRIPT.OLD")), kDosOk);
  EXPECT_EQ(fs_.Rename(Path("DESCRIPT.ION"), Path("DESCRIPT.OLD")), kDosOk);
  ASSERT_EQ(fs_.ReadFile(Path("DESCRIPT.OLD"), &got), kDosOk);
  EXPECT_EQ(got, "new");
  EXPECT_EQ(fs_.ReadFile(Path("DESCRIPT.ION"), &got), kDosFileNotFound);
  EXPECT_EQ(fs_.Rename(Path("DESCRIPT.ION"), Path("x")), kDosFileNotFound);
}

TEST_F(RealFileSystemTest, RemoveDeletesFilesOnly) {
  Write("f", "x");
  ASSERT_EQ(mkdir(Path("d").c_str(), 0755), 0);
  EXPECT_EQ(fs_.Remove(Path("f")), kDosOk);
  EXPECT_EQ(access(Path("f").c_str(), F_OK), -1);
  EXPECT_EQ(fs_.Remove(Path("f")), kDosFileNotFound);
  EXPECT_EQ(fs_.Remove(Path("d")), kDosAccessDenied);
}

TEST_F(RealFileSystemTest, SetAttributesChangesOnlyWritePermission) {
  Write("f", "x");
  ASSERT_EQ(chmod(Path("f").c_str(), 0664), 0);
  EXPECT_EQ(fs_.SetAttributes(Path("f"), kAttrReadOnly | kAttrArchive), kDosOk);
  EXPECT_EQ(Mode("f"), 0444u);
  EXPECT_EQ(fs_.SetAttributes(Path("f"), kAttrArchive), kDosOk);
  EXPECT_EQ(Mode("f"), 0644u);
  EXPECT_EQ(fs_.SetAttributes(Path("f"), kAttrHidden | kAttrArchive | kAttrSystem), kDosOk);
  EXPECT_EQ(Mode("f"), 0644u);
  EXPECT_EQ(fs_.SetAttributes(Path("none"), kAttrArchive), kDosFileNotFound);
}

TEST_F(RealFileSystemTest, FreeSpaceDeviceAndRealDirectories) {
  FreeSpaceInfo info;
  ASSERT_EQ(fs_.FreeSpace(dir_, &info), kDosOk);
  EXPECT_GT(info.TotalBytes, 0u);
  EXPECT_LE(info.FreeBytes, info.TotalBytes);
  EXPECT_EQ(fs_.FreeSpace(Path("missing"), &info), kDosPathNotFound);

  Write("f", "x");
  ASSERT_EQ(mkdir(Path("d").c_str(), 0755), 0);
  ASSERT_EQ(symlink("d", Path("l").c_str()), 0);
  uint64_t dev_dir = 0, dev_file = 1, dev_proc = 0;
  ASSERT_EQ(fs_.DeviceOf(dir_, &dev_dir), kDosOk);
  ASSERT_EQ(fs_.DeviceOf(Path("f"), &dev_file), kDosOk);
  EXPECT_EQ(dev_dir, dev_file);
  if (fs_.DeviceOf("/proc/self", &dev_proc) == kDosOk) {
    EXPECT_NE(dev_proc, dev_dir);
  }
  EXPECT_NE(fs_.DeviceOf(Path("missing"), &dev_dir), kDosOk);

  EXPECT_TRUE(fs_.IsRealDirectory(Path("d")));
  EXPECT_FALSE(fs_.IsRealDirectory(Path("l")));
  EXPECT_FALSE(fs_.IsRealDirectory(Path("f")));
  EXPECT_FALSE(fs_.IsRealDirectory(Path("missing")));
}

TEST(DosErrorFromErrno, MapsTheCommonCodes) {
  struct Case {
    int err;
    int code;
  } cases[] = {
      {0, kDosOk},
      {ENOENT, kDosPathNotFound},
      {ENOTDIR, kDosPathNotFound},
      {EACCES, kDosAccessDenied},
      {EPERM, kDosAccessDenied},
      {EEXIST, kDosAccessDenied},
      {EIO, kDosNotReady},
      {ENODEV, kDosNotReady},
      {ENXIO, kDosNotReady},
      {EXDEV, kDosNotSameDevice},
      {EMFILE, kDosTooManyOpenFiles},
      {EINVAL, kDosGeneralFailure},
  };
  for (const Case& c : cases) EXPECT_EQ(DosErrorFromErrno(c.err), c.code) << c.err;
}

}  // namespace
}  // namespace kestra
