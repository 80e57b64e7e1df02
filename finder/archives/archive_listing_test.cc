#include "finder/archives/archive_listing.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <gtest/gtest.h>

#include "finder/archives/arj_reader.h"
#include "finder/archives/zip_reader.h"
#include "library/formats.h"
#include "library/platform/real_file_system.h"
#include "testing/archives/archive_test_support.h"
#include "testing/scoped_temp_dir.h"
#include "testing/scoped_time_zone.h"

namespace kestra {
namespace {

// 2021-03-04 05:06:08 UTC.
constexpr time_t kStamp = 1614834368;

class RecordingSink : public ArchiveListingSink {
 public:
  void ListingLine(const std::string& line) override { lines.push_back(line); }
  void MessageLine(const std::string& line) override {
    lines.push_back("!" + line);
  }
  uint64_t DirEntryCount() const override { return dir_count; }
  void CountMember(uint64_t compressed) override {
    ++dir_count;
    ++run_count;
    dir_bytes += compressed;
    run_bytes += compressed;
  }
  void ArchiveFailed(const std::string& path, int code) override {
    failures.push_back(path.substr(path.rfind('/') + 1) + " " +
                       std::to_string(code));
  }
  std::vector<std::string> lines;
  std::vector<std::string> failures;
  uint64_t dir_count = 0;
  uint64_t run_count = 0;
  uint64_t dir_bytes = 0;
  uint64_t run_bytes = 0;
};

class ArchiveListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options_.Patterns = {"*.*"};
    options_.SearchLzh = options_.SearchZip = options_.SearchArj = true;
    options_.formats = &formats_;
    options_.Widths = {8, 6};
  }

  /// Copies a fixture into the directory under name, with the fixed time.
  void Put(const std::string& fixture, const std::string& name) {
    const std::string path = tmp_.Path(name);
    std::ofstream out(path, std::ios::binary);
    out << ReadFixture(fixture);
    out.close();
    struct utimbuf times = {kStamp, kStamp};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
  }

  RecordingSink List() {
    RecordingSink sink;
    ListInto(&sink);
    return sink;
  }

  // Lists the archives of the directory, read once as the walk reads it.
  void ListInto(RecordingSink* sink) {
    std::unique_ptr<Directory> dir;
    ASSERT_EQ(fs_.OpenDirectory(dir_, &dir), kDosOk);
    std::vector<FindRecord> entries;
    ASSERT_EQ(dir->List(ListingDetail::kFullStatus, &entries), kDosOk);
    ListArchives(dir.get(), entries, "/data", options_, &buffer_, sink);
  }

  RealFileSystem fs_;
  Formats formats_;
  BlockReader buffer_;
  ArchiveListOptions options_;
  ScopedTimeZone utc_{"UTC"};
  ScopedTempDir tmp_;
  const std::string dir_ = tmp_.path();
};

TEST_F(ArchiveListingTest, KindsInOrderWithHeadingAndOneArchiveLineEach) {
  Put("dos.arj", "dos.arj");
  Put("members.zip", "members.zip");
  Put("members.lzh", "members.lzh");
  Put("members.zip", "notes.txt");  // not an archive name
  const RecordingSink sink = List();
  // "*.*" passes over the members whose path uses "\".
  const std::vector<std::string> want = {
      "",
      "/data",
      "(members.lzh         296  3.04.21  5:06a ....)",
      "+ readme.txt           6  3.04.21  5:06a",
      "+ a_very_long_        17  3.04.21  5:06a",
      "(members.zip         613  3.04.21  5:06a ....)",
      "+ readme.txt           6  3.04.21  5:06a",
      "+ docs/readme.        35  3.04.21  5:06a",
      "+ sub/readme.t        11  3.04.21  5:06a",
      "+ a_very_long_        17  3.04.21  5:06a",
      "(dos.arj             493  3.04.21  5:06a ....)",
      "+ readme.txt           6  3.04.21  5:06a",
      "+ docs/readme.        35  3.04.21  5:06a",
      "+ sub/readme.t        11  3.04.21  5:06a",
      "+ a_very_long_        17  3.04.21  5:06a",
      "+ ro.txt              10  3.04.21  5:06a",
  };
  EXPECT_EQ(sink.lines, want);
  // The totals add compressed sizes: 6+17, 6+24+11+17, 6+31+11+17+10.
  EXPECT_EQ(sink.run_count, 11u);
  EXPECT_EQ(sink.run_bytes, 23u + 58u + 75u);
  EXPECT_TRUE(sink.failures.empty());
}

TEST_F(ArchiveListingTest, MemberMatchingTwoPatternsIsListedTwice) {
  Put("members.zip", "members.zip");
  options_.Patterns = {"*.txt", "readme.*"};
  options_.SearchLzh = options_.SearchArj = false;
  const RecordingSink sink = List();
  ASSERT_EQ(sink.lines.size(), 5u);
  EXPECT_EQ(sink.lines[3], "+ readme.txt           6  3.04.21  5:06a");
  EXPECT_EQ(sink.lines[4], sink.lines[3]);
  EXPECT_EQ(sink.run_count, 2u);
  EXPECT_EQ(sink.run_bytes, 12u);
}

TEST_F(ArchiveListingTest, NoHeadingAfterTheDirectorysOwnEntries) {
  Put("members.zip", "members.zip");
  options_.Patterns = {"readme.*"};
  RecordingSink sink;
  sink.dir_count = 3;
  ListInto(&sink);
  ASSERT_FALSE(sink.lines.empty());
  EXPECT_EQ(sink.lines[0][0], '(');
}

TEST_F(ArchiveListingTest, ArchivesDifferingOnlyByCaseEachGetTheirLine) {
  Put("members.zip", "A.ZIP");
  Put("streamed.zip", "a.zip");
  options_.Patterns = {"readme.*"};
  const RecordingSink sink = List();
  int archive_lines = 0;
  for (const std::string& line : sink.lines) {
    if (line.rfind("(a.zip", 0) == 0) ++archive_lines;
  }
  EXPECT_EQ(archive_lines, 2);
  EXPECT_EQ(sink.run_count, 2u);
  EXPECT_EQ(sink.run_bytes, 6u + 8u);
}

TEST_F(ArchiveListingTest, ZipMembersPresentAttributeZero) {
  // LZH members are read first and carry 20h; the ZIP members after them
  // must not present it.
  Put("members.lzh", "first.lzh");
  Put("members.zip", "second.zip");
  options_.Patterns = {"readme.*"};
  options_.Filter = {true, true, 0x20};
  RecordingSink sink = List();
  EXPECT_EQ(sink.run_count, 1u);
  EXPECT_EQ(sink.lines[2].rfind("(first.lzh", 0), 0u);
  options_.Filter = {true, true, 0x00};
  sink = List();
  EXPECT_EQ(sink.run_count, 1u);
  EXPECT_EQ(sink.lines[2].rfind("(second.zip", 0), 0u);
}

TEST_F(ArchiveListingTest, DescriptionSearchListsOnlyZipMembers) {
  Put("members.lzh", "m.lzh");
  Put("members.zip", "m.zip");
  Put("dos.arj", "m.arj");
  options_.Patterns = {"readme.*"};
  options_.Filter = {false, false, 0};
  RecordingSink sink = List();
  EXPECT_EQ(sink.run_count, 1u);
  EXPECT_EQ(sink.lines[2].rfind("(m.zip", 0), 0u);
  options_.Filter = {false, true, 0};
  sink = List();
  EXPECT_EQ(sink.run_count, 0u);
  EXPECT_TRUE(sink.lines.empty());
}

TEST_F(ArchiveListingTest, BareListingReadsArchivesButPrintsOnlyMessages) {
  Put("empty.zip", "empty.zip");
  Put("members.zip", "members.zip");
  Put("notarj.arj", "bad.arj");
  options_.BareListing = true;
  const RecordingSink sink = List();
  std::vector<std::string> messages = {
      "!ZIP file error: local file header signature missing!", "!",
      "!ARJ file error: magic file header signature missing!", "!"};
  std::vector<std::string> got = sink.lines;
  EXPECT_EQ(got.size(), 4u);
  EXPECT_EQ(sink.run_count, 0u);
  for (const std::string& m : messages) {
    EXPECT_NE(std::find(got.begin(), got.end(), m), got.end()) << m;
  }
}

TEST_F(ArchiveListingTest, KindsSwitchedOffAreNotRead) {
  Put("empty.zip", "empty.zip");
  Put("members.lzh", "members.lzh");
  options_.SearchZip = false;
  options_.SearchLzh = false;
  EXPECT_TRUE(List().lines.empty());
  // Switched on, the same directory lists the LZH members.
  options_.SearchLzh = true;
  EXPECT_EQ(List().run_count, 2u);
}

TEST_F(ArchiveListingTest, UnreadableArchiveIsReportedAndTheRestListed) {
  ASSERT_EQ(mkfifo(tmp_.Path("pipe.zip").c_str(), 0644), 0);
  Put("members.zip", "members.zip");
  options_.Patterns = {"readme.*"};
  const RecordingSink sink = List();
  EXPECT_EQ(sink.failures, std::vector<std::string>{"pipe.zip 5"});
  EXPECT_EQ(sink.run_count, 1u);
}

}  // namespace
}  // namespace kestra
