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
#include "library/listing/formats.h"
#include "library/platform/real_file_system.h"
#include "testing/archives/archive_test_support.h"
#include "testing/forwarding_directory.h"
#include "testing/scoped_temp_dir.h"
#include "testing/scoped_time_zone.h"

namespace kestra {
namespace {

// 2021-03-04 05:06:08 UTC.
constexpr time_t kStamp = 1614834368;

// The findings of a listing as lines: messages marked with "!", each
// member's archive line (when it brings one) and member line; the
// unreadable archives apart; the members counted.
struct ListedLines {
  explicit ListedLines(const ArchiveFindings& findings) {
    complete = findings.complete;
    for (const ArchiveFinding& found : findings.items) {
      switch (found.kind) {
        case ArchiveFinding::Kind::kMessage:
          lines.push_back("!" + found.line);
          break;
        case ArchiveFinding::Kind::kMember:
          if (!found.archive_line.empty()) lines.push_back(found.archive_line);
          lines.push_back(found.line);
          ++run_count;
          run_bytes += found.compressed_size;
          break;
        case ArchiveFinding::Kind::kUnreadable:
          failures.push_back(found.line);
          break;
      }
    }
  }
  std::vector<std::string> lines;
  std::vector<std::string> failures;
  uint64_t run_count = 0;
  uint64_t run_bytes = 0;
  bool complete = true;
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

  // Lists the archives of the directory, read once as the walk reads it.
  ListedLines List() {
    ArchiveFindings findings;
    ListInto(&findings);
    return ListedLines(findings);
  }

  // With page, the archives' own names show in that code page.
  void ListInto(ArchiveFindings* findings, const CodePage* page = nullptr) {
    std::unique_ptr<Directory> dir;
    ASSERT_EQ(fs_.OpenDirectory(dir_, &dir), kDosOk);
    std::vector<FindRecord> entries;
    ASSERT_EQ(dir->List(ListingDetail::kFullStatus, &entries), kDosOk);
    OpenRecordingDirectory recording(dir.get(), &opened_);
    ListArchives(&recording, entries, options_, &buffer_, findings, page);
  }

  RealFileSystem fs_;
  Formats formats_;
  BlockReader buffer_;
  ArchiveListOptions options_;
  std::vector<std::string> opened_;  // archives opened, in order
  ScopedTimeZone utc_{"UTC"};
  ScopedTempDir tmp_;
  const std::string dir_ = tmp_.path();
};

TEST_F(ArchiveListingTest, KindsInOrderWithOneArchiveLineEach) {
  Put("dos.arj", "dos.arj");
  Put("members.zip", "members.zip");
  Put("members.lzh", "members.lzh");
  Put("members.zip", "notes.txt");  // not an archive name
  const ListedLines sink = List();
  // "*.*" passes over the members whose path uses "\".
  const std::vector<std::string> want = {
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
  const ListedLines sink = List();
  ASSERT_EQ(sink.lines.size(), 3u);
  EXPECT_EQ(sink.lines[1], "+ readme.txt           6  3.04.21  5:06a");
  EXPECT_EQ(sink.lines[2], sink.lines[1]);
  EXPECT_EQ(sink.run_count, 2u);
  EXPECT_EQ(sink.run_bytes, 12u);
}

TEST_F(ArchiveListingTest, ArchivesDifferingOnlyByCaseEachGetTheirLine) {
  Put("members.zip", "A.ZIP");
  Put("streamed.zip", "a.zip");
  options_.Patterns = {"readme.*"};
  const ListedLines sink = List();
  int archive_lines = 0;
  for (const std::string& line : sink.lines) {
    if (line.rfind("(a.zip", 0) == 0) ++archive_lines;
  }
  EXPECT_EQ(archive_lines, 2);
  EXPECT_EQ(sink.run_count, 2u);
  EXPECT_EQ(sink.run_bytes, 6u + 8u);
}

// An archive's own name is a name of its directory: one that is not UTF-8
// shows in the code page the directory's description file was read in,
// while member names keep the run's page.
TEST_F(ArchiveListingTest, ArchiveNameShowsInItsDirectorysCodePage) {
  Put("members.zip", "\xE0\xF0\xF5.zip");  // "арх" in code page 1251
  options_.Patterns = {"readme.*"};
  options_.Names = MemberNames::kCharacters;
  const CodePage* cp1251 = CodePage::Named("1251");
  ASSERT_NE(cp1251, nullptr);
  struct Case {
    const CodePage* page;
    const char* prefix;
  };
  const Case cases[] = {
      {nullptr, "(\u03B1\u2261\u2321.zip"},  // the run's page, 437: α≡⌡
      {cp1251, "(\u0430\u0440\u0445.zip"},    // арх
  };
  for (const Case& c : cases) {
    ArchiveFindings findings;
    ListInto(&findings, c.page);
    const ListedLines sink(findings);
    ASSERT_FALSE(sink.lines.empty());
    EXPECT_EQ(sink.lines[0].rfind(c.prefix, 0), 0u) << sink.lines[0];
    EXPECT_EQ(sink.run_count, 1u);
  }
}

TEST_F(ArchiveListingTest, ZipMembersPresentAttributeZero) {
  // LZH members are read first and carry 20h; the ZIP members after them
  // must not present it.
  Put("members.lzh", "first.lzh");
  Put("members.zip", "second.zip");
  options_.Patterns = {"readme.*"};
  options_.Filter = {true, true, 0x20};
  ListedLines sink = List();
  EXPECT_EQ(sink.run_count, 1u);
  EXPECT_EQ(sink.lines[0].rfind("(first.lzh", 0), 0u);
  options_.Filter = {true, true, 0x00};
  sink = List();
  EXPECT_EQ(sink.run_count, 1u);
  EXPECT_EQ(sink.lines[0].rfind("(second.zip", 0), 0u);
}

TEST_F(ArchiveListingTest, DescriptionSearchListsOnlyZipMembers) {
  Put("members.lzh", "m.lzh");
  Put("members.zip", "m.zip");
  Put("dos.arj", "m.arj");
  options_.Patterns = {"readme.*"};
  options_.Filter = {false, false, 0};
  ListedLines sink = List();
  EXPECT_EQ(sink.run_count, 1u);
  EXPECT_EQ(sink.lines[0].rfind("(m.zip", 0), 0u);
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
  const ListedLines sink = List();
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

// Reading ahead keeps a bounded number of findings: beyond the limit they
// are left out and the findings marked incomplete, or, with a drain,
// handed over a batch at a time with nothing lost.
TEST_F(ArchiveListingTest, FindingsBeyondTheLimitAreLeftOutOrDrained) {
  Put("dos.arj", "dos.arj");
  Put("members.zip", "members.zip");
  options_.SearchLzh = false;
  const ListedLines whole = List();
  ASSERT_EQ(whole.lines.size(), 11u);
  EXPECT_TRUE(whole.complete);

  ArchiveFindings limited(3);
  ListInto(&limited);
  EXPECT_FALSE(limited.complete);
  const ListedLines kept(limited);
  EXPECT_EQ(kept.lines, std::vector<std::string>(whole.lines.begin(),
                                                 whole.lines.begin() + 4));


  std::vector<std::string> drained;
  std::vector<size_t> batches;
  auto take = [&](ArchiveFindings* full) {
    batches.push_back(full->items.size());
    const ListedLines part(*full);
    drained.insert(drained.end(), part.lines.begin(), part.lines.end());
  };
  ArchiveFindings batched(3, take);
  ListInto(&batched);
  take(&batched);
  EXPECT_TRUE(batched.complete);
  EXPECT_EQ(drained, whole.lines);
  EXPECT_EQ(batches, (std::vector<size_t>{3, 3, 3}));

  // The archives after the one that filled the findings are not even
  // opened (the ARJ archive comes after the ZIP one).
  EXPECT_EQ(opened_, std::vector<std::string>({"members.zip", "dos.arj",
                                               "members.zip", "members.zip",
                                               "dos.arj"}));
}

TEST_F(ArchiveListingTest, UnreadableArchiveIsReportedAndTheRestListed) {
  ASSERT_EQ(mkfifo(tmp_.Path("pipe.zip").c_str(), 0644), 0);
  Put("members.zip", "members.zip");
  options_.Patterns = {"readme.*"};
  const ListedLines sink = List();
  EXPECT_EQ(sink.failures, std::vector<std::string>{"pipe.zip"});
  EXPECT_EQ(sink.run_count, 1u);
}

TEST(HasArchiveExtensionTest, AnyCaseOfTheThreeKinds) {
  struct Case {
    const char* name;
    bool archive;
  } cases[] = {{"a.zip", true}, {"A.LZH", true}, {"x.Arj", true},
               {".zip", true},  {"zip", false},  {"a.zip.txt", false},
               {"a.ar", false}, {"a.zi", false},  {"a.ZiP", true},
               {"ab_zip", false}, {"a.zipx", false}, {"", false},
               // Bytes one bit away from a letter's two cases.
               {"a.\x1aip", false}, {"a.zi\x10", false}, {"a.:ip", false},
               {"a.zi\xd0", false}, {"a.ARJ", true},    {"a.lZh", true}};
  for (const Case& c : cases) EXPECT_EQ(HasArchiveExtension(c.name), c.archive) << c.name;
}

TEST(ArchiveKindOfNameTest, EveryKindByItsNamesInAnyCase) {
  using K = ArchiveKind;
  struct Case {
    const char* name;
    std::optional<ArchiveKind> kind;
  } cases[] = {
      {"a.lha", K::kLzh},           {"A.RAR", K::kRar},
      {"old.ARC", K::kArc},         {"game.pak", K::kArc},
      {"x.7z", K::kSevenZip},       {"X.7Z", K::kSevenZip},
      {"setup.Cab", K::kCabinet},   {"src.tar", K::kTar},
      {"cd1.ISO", K::kIso},         {"a.tgz", K::kCompressedTar},
      {"a.TAR.GZ", K::kCompressedTar}, {"a.tbz", K::kCompressedTar},
      {"a.tbz2", K::kCompressedTar}, {"a.tar.bz2", K::kCompressedTar},
      {"a.txz", K::kCompressedTar}, {"a.Tar.Xz", K::kCompressedTar},
      {"a.tzst", K::kCompressedTar}, {"a.tar.zst", K::kCompressedTar},
      {".tar.gz", K::kCompressedTar},
      // A compressed file that is not a tar, and near misses.
      {"a.gz", std::nullopt},       {"notes.txt.gz", std::nullopt},
      {"atar.gz", std::nullopt},    {"a.tar.gzip", std::nullopt},
      {"a.7zz", std::nullopt},      {"a.isox", std::nullopt},
      {"a.tar.", std::nullopt},     {"tar", std::nullopt},
      {"a.tbz3", std::nullopt},     {"a.rar.bak", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArchiveKindOfName(c.name), c.kind) << c.name;
    EXPECT_EQ(HasArchiveExtension(c.name), c.kind.has_value()) << c.name;
  }
}

}  // namespace
}  // namespace kestra

namespace kestra {
namespace {

// Lists one fixture as an archive of kind with nesting up to limit bytes,
// and gives the archive lines in order.
std::vector<std::string> NestedArchiveLines(const std::string& fixture,
                                            ArchiveKind kind, uint64_t limit,
                                            BlockReader::StopQuery stop = nullptr) {
  static Formats formats;
  ArchiveListOptions options;
  options.Patterns = {"*.*"};
  options.SearchZip = options.SearchTar = options.SearchIso = true;
  options.SearchLzh = options.SearchArj = true;
  options.formats = &formats;
  options.NestedLimit = limit;
  FindRecord archive;
  archive.Name = fixture;
  const std::string bytes = ReadFixture(fixture);
  archive.Size = static_cast<int64_t>(bytes.size());
  MemoryArchiveSource source(bytes);
  BlockReader buffer;
  buffer.SetStopQuery(stop);
  ArchiveFindings findings;
  EXPECT_FALSE(ListArchive(kind, &source, archive, options, &buffer, &findings));
  std::vector<std::string> names;
  for (const ArchiveFinding& found : findings.items) {
    if (found.archive_line.empty()) continue;
    names.push_back(found.archive_line.substr(1, found.archive_line.find(' ') - 1));
  }
  return names;
}

TEST(NestedArchivesTest, UnpackedOnlyUpToTheLimitReadInPlaceAlways) {
  struct Case {
    const char* fixture;
    ArchiveKind kind;
    uint64_t limit;
    std::vector<std::string> lines;
  } cases[] = {
      // inner.zip (248 bytes) is deflated in outer.zip: unpacked into memory.
      {"outer.zip", ArchiveKind::kZip, 248, {"outer.zip", "outer.zip/inner.zip"}},
      {"outer.zip", ArchiveKind::kZip, 247, {"outer.zip"}},
      {"outer.zip", ArchiveKind::kZip, 0, {"outer.zip"}},
      // Every archive in the image lies in place: a limit of one byte
      // still looks into them all, 0 into none.
      {"nest.iso", ArchiveKind::kIso, 1,
       {"nest.iso", "nest.iso/deep.zip", "nest.iso/deep.zip/inner.zip",
        "nest.iso/games/doom19s.zip", "nest.iso/src/code.tar",
        "nest.iso/util/old.lzh", "nest.iso/util/tools.arj"}},
      {"nest.iso", ArchiveKind::kIso, 0, {"nest.iso"}},
      {"chain.zip", ArchiveKind::kZip, 1,
       {"chain.zip", "chain.zip/l1.zip", "chain.zip/l1.zip/l2.zip",
        "chain.zip/l1.zip/l2.zip/l3.zip"}},
      // A member whose claimed data the file does not hold.
      {"huge.tar", ArchiveKind::kTar, uint64_t{16} << 20, {"huge.tar"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.lines, NestedArchiveLines(c.fixture, c.kind, c.limit))
        << c.fixture << " " << c.limit;
  }
}

TEST(NestedArchivesTest, ManyMembersSpanningTheImageCostAFewTimesItsLength) {
  // 40 members, each the whole 128 KiB image: unbounded, 40 + 40^2 + 40^3
  // listings. Looking in stops once four times the image, the unpacking
  // limit and 1 MiB were read: (4 * 128 KiB + 2 MiB) / 128 KiB archives.
  const std::vector<std::string> lines =
      NestedArchiveLines("mirrors.iso", ArchiveKind::kIso, uint64_t{1} << 20);
  EXPECT_EQ(1u + 20u, lines.size());
  EXPECT_EQ("mirrors.iso/m00.iso/m00.iso/m00.iso", lines[3]);
}

int g_stop_after = 0;
bool StopAfterSomeQuestions() { return --g_stop_after < 0; }

TEST(NestedArchivesTest, AStopEndsTheNestedListingsToo) {
  // A stop at once lists nothing; a later one lists a part, never more
  // than a later stop does; one that never comes lists every level.
  size_t before = 0;
  bool stopped_inside = false;
  for (int after = 0; after < 200; ++after) {
    g_stop_after = after;
    const size_t lines =
        NestedArchiveLines("chain.zip", ArchiveKind::kZip, 1, &StopAfterSomeQuestions).size();
    if (after == 0) {
      EXPECT_EQ(0u, lines);
    }
    EXPECT_GE(lines, before) << after;
    if (lines > 1 && lines < 4) stopped_inside = true;
    before = lines;
  }
  EXPECT_EQ(4u, before);
  // Some stop came while an archive inside an archive was being read.
  EXPECT_TRUE(stopped_inside);
}

}  // namespace
}  // namespace kestra
