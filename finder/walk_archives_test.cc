/*
 * Tests how archive findings become listing text, pager steps, and entry and byte counts.
 * FindingsRun feeds hand-built findings straight to WriteArchiveFindings. WalkArchivesTest copies
 * real archive files into a temporary directory and lists them as the walk does: it reads one
 * DirectorySnapshot, runs ListArchives over the snapshot's entries, then WriteArchiveFindings,
 * then Flush. It also keeps how often the directory was listed and the listing's totals. The order
 * matters, because the text is complete only after the flush.
 */
#include "finder/walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <limits>
#include <string>
#include <vector>

#include "finder/directory_snapshot.h"
#include "finder/finder_options.h"
#include "finder/listing.h"
#include "finder/output.h"
#include "library/listing/formats.h"
#include "library/platform/real_file_system.h"
#include "testing/archives/archive_test_support.h"
#include "testing/pinned_formats.h"
#include "testing/forwarding_directory.h"
#include "testing/scoped_temp_dir.h"
#include "testing/scoped_time_zone.h"

namespace kestra {
namespace {

// One run's output and listing, writing findings of the directory "/data".
struct FindingsRun {
  // Members are built in declaration order, so formats and out already exist when listing takes
  // their addresses.
  explicit FindingsRun(const std::string& dir = "/data")
      : formats(PinnedFormats()),
        out(&text, false, Charset::kBytes),
        listing(&out, &formats, ColumnWidths{}, false),
        directory(dir) {
    // Paging is on so that out.LineCount records the pager steps the cases check; none of the
    // short cases fills a page of 1000 lines.
    out.PageOutput = true;
    out.PageLength = 1000;
  }
  // Wraps the items in one ArchiveFindings, writes them under this run's directory and flushes, so
  // text holds everything written.
  void Write(const std::vector<ArchiveFinding>& items) {
    ArchiveFindings findings;
    findings.items = items;
    WriteArchiveFindings(findings, directory, &listing, &out);
    out.Flush();
  }
  std::string text;
  Formats formats;
  Output out;
  Listing listing;
  std::string directory;
};

// The fields go in the order kind, line, archive line, compressed size, so a message has no
// archive line and adds no bytes.
ArchiveFinding Message(const char* line) {
  return {ArchiveFinding::Kind::kMessage, line, "", 0};
}
// An empty archive_line marks a further member of the archive named above it: in the cases only
// the first member of an archive carries its line.
ArchiveFinding Member(const char* archive_line, const char* line,
                      uint64_t compressed) {
  return {ArchiveFinding::Kind::kMember, line, archive_line, compressed};
}
// The archive's name goes in the line field; the writer joins it to the directory to name the
// unreadable file.
ArchiveFinding Unreadable(const char* name) {
  return {ArchiveFinding::Kind::kUnreadable, name, "", 0};
}

TEST(WriteArchiveFindingsTest, FindingsBecomeLinesAndCounts) {
  struct Case {
    const char* what;
    uint64_t listed_before;  // entries of the directory listed already
    std::vector<ArchiveFinding> findings;
    const char* output;
    // Only lines that pass through the pager count as steps: the first case has five (blank line,
    // heading, archive line, two members), while messages and unreadable archives add none.
    int pager_steps;
    // Members are added to the entries listed before: the second case gives 3 + 1 = 4.
    uint64_t entries;
    // Compressed sizes are summed, 120 + 7 = 127 in the first case; a sum that would pass it stays
    // at the int64_t maximum.
    int64_t bytes;
  } cases[] = {
      {"the first member brings the heading, its archive line and itself",
       0,
       {Member("(a.zip ...)", "+ readme.txt", 120), Member("", "+ b.txt", 7)},
       "\n/data\n(a.zip ...)\n+ readme.txt\n+ b.txt\n", 5, 2, 127},
      {"no heading after the directory's own entries",
       3,
       {Member("(a.zip ...)", "+ readme.txt", 120)},
       "(a.zip ...)\n+ readme.txt\n", 2, 4, 120},
      {"message lines take no pager step and bring no heading",
       0,
       {Message("ZIP file error: local file header signature missing!"),
        Message("")},
       "ZIP file error: local file header signature missing!\n\n", 0, 0, 0},
      {"a huge compressed size stops at the largest total",
       0,
       {Member("(a.zip ...)", "+ a", 5), Member("", "+ b", UINT64_MAX),
        Member("", "+ c", UINT64_MAX)},
       "\n/data\n(a.zip ...)\n+ a\n+ b\n+ c\n", 6, 3,
       std::numeric_limits<int64_t>::max()},
      {"an unreadable archive is named under its directory",
       0,
       {Unreadable("secret.zip"), Unreadable("other.arj")},
       "Unable to read archive /data/secret.zip\n"
       "Unable to read archive /data/other.arj\n",
       0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FindingsRun run;
    // Each Count(0) stands for an entry of the directory listed earlier, so the heading is already
    // out and the counts start from listed_before.
    for (uint64_t i = 0; i < c.listed_before; ++i) run.listing.Count(0);
    run.Write(c.findings);
    EXPECT_EQ(c.output, run.text);
    // Directory and overall counts are expected equal, because each case uses a fresh Listing that
    // covers one directory.
    EXPECT_EQ(c.pager_steps, run.out.LineCount);
    EXPECT_EQ(c.entries, run.listing.DirEntryCount);
    EXPECT_EQ(c.entries, run.listing.EntryCount);
    EXPECT_EQ(c.bytes, run.listing.DirByteTotal);
    EXPECT_EQ(c.bytes, run.listing.ByteTotal);
  }
}

// At the root the directory and the name are joined without a doubled slash.
TEST(WriteArchiveFindingsTest, RootDirectoryNamesArchivesFromSlash) {
  FindingsRun run("/");
  run.Write({Unreadable("a.lzh")});
  EXPECT_EQ("Unable to read archive /a.lzh\n", run.text);
}

// Passes every operation on to a directory and counts its listings.
class CountingDirectory : public ForwardingDirectory {
 public:
  using ForwardingDirectory::ForwardingDirectory;
  // Each call is counted before it is forwarded, so a test can tell how many times the directory
  // was read.
  int List(ListingDetail detail, std::vector<FindRecord>* entries) override {
    ++listings;
    return ForwardingDirectory::List(detail, entries);
  }
  int listings = 0;
};

// A temporary directory, with its archives listed and written as the walk
// does it.
class WalkArchivesTest : public ::testing::Test {
 protected:
  // Copies fixture to name, dated 2024-03-05 14:07 UTC with mode.
  void Put(const std::string& fixture, const std::string& name, mode_t mode) {
    const std::string path = tmp_.Path(name);
    // The temporary ofstream is closed at the end of this statement, before chmod and utime touch
    // the file.
    std::ofstream(path, std::ios::binary) << ReadFixture(fixture);
    // The mode shows in the archive line's attribute column: 0444 gives r... below, 0644 gives
    // ....
    ASSERT_EQ(0, chmod(path.c_str(), mode));
    // The fixed time gives the date and time columns of the archive lines in the expected texts.
    struct utimbuf times = {1709647620, 1709647620};
    ASSERT_EQ(0, utime(path.c_str(), &times));
  }

  // Lists and writes the archives as the walk does and gives the output:
  // the walk's one reading of the directory (names and types only, with
  // the archives' status added, unless records_have_status) is handed over.
  std::string Run(const FinderOptions& opts, bool records_have_status) {
    std::unique_ptr<Directory> opened;
    // EXPECT rather than ASSERT, since an ASSERT cannot return from a function that gives a
    // string.
    EXPECT_EQ(kDosOk, real_.OpenDirectory(dir_, &opened));
    // The wrapper forwards to opened, which lives until Run returns.
    CountingDirectory dir(opened.get());
    SnapshotNeeds needs;
    needs.Detail = records_have_status ? ListingDetail::kFullStatus
                                       : ListingDetail::kNamesAndTypes;
    needs.ArchiveStatus = true;
    DirectorySnapshot snapshot;
    ReadDirectorySnapshot(&dir, needs, &snapshot);
    std::string text;
    Output out(&text, false, Charset::kBytes);
    Listing listing(&out, &formats_, ColumnWidths{}, opts.BareListing);
    ArchiveListOptions options;
    options.Patterns = opts.Patterns;
    // The filter takes whether no description search is set, together with the attribute filter
    // and the wanted attributes.
    options.Filter = {opts.DescSearch.empty(), opts.AttrFilter, opts.AttrWanted};
    options.BareListing = opts.BareListing;
    options.SearchLzh = opts.SearchLzh;
    options.SearchZip = opts.SearchZip;
    options.SearchArj = opts.SearchArj;
    options.formats = &formats_;
    // The member lines take the listing's own date and time widths.
    options.Widths = {listing.widths().DateWidth, listing.widths().TimeWidth};
    ArchiveFindings findings;
    // ListArchives gets the same dir and the snapshot's entries; the counted listings show whether
    // it read the directory again.
    ListArchives(&dir, snapshot.Entries, options, &reader_, &findings);
    WriteArchiveFindings(findings, dir_, &listing, &out);
    out.Flush();
    // Kept in members so the test can check them after Run returns.
    listings_ = dir.listings;
    entries_ = listing.EntryCount;
    bytes_ = listing.ByteTotal;
    return text;
  }

  // Declaration order matters: UTC is set before anything formats a time, and tmp_ exists before
  // dir_ copies its path.
  ScopedTimeZone utc_{"UTC"};
  ScopedTempDir tmp_;
  const std::string dir_ = tmp_.path();
  Formats formats_ = PinnedFormats();
  RealFileSystem real_;
  BlockReader reader_;
  int listings_ = 0;
  uint64_t entries_ = 0;
  int64_t bytes_ = 0;
};

TEST_F(WalkArchivesTest, NameOnlyWalkReadsTheArchiveStatusItself) {
  Put("members.zip", "members.zip", 0444);
  FinderOptions opts;
  opts.Patterns = {"a*"};
  opts.DescSearch = "foo";  // ZIP members are still listed by name
  // The size, time and read-only flag in the archive line come from the status the snapshot added
  // to the names-and-types records.
  const std::string expected = "\n" + dir_ + "\n" +
      "(members.zip         613  5.03.24 14:07 r...)\n"
      "+ a_very_long_        17  4.03.21  5:06\n";
  EXPECT_EQ(expected, Run(opts, false));
  // Only the one member matching a* counts as an entry.
  EXPECT_EQ(1u, entries_);
  // The directory is read once: the listing takes the walk's reading.
  EXPECT_EQ(1, listings_);
}

TEST_F(WalkArchivesTest, KindsSwitchedOffAndBareListing) {
  Put("members.zip", "members.zip", 0644);
  Put("members.lzh", "members.lzh", 0644);
  FinderOptions opts;
  opts.Patterns = {"a*"};
  // With ZIP searching off, only the LZH archive is listed.
  opts.SearchZip = false;
  const std::string expected = "\n" + dir_ + "\n" +
      "(members.lzh         296  5.03.24 14:07 ....)\n"
      "+ a_very_long_        17  4.03.21  5:06\n";
  EXPECT_EQ(expected, Run(opts, true));
  // A bare listing writes nothing for archive members and counts no entries.
  opts.BareListing = true;
  EXPECT_EQ("", Run(opts, true));
  EXPECT_EQ(0u, entries_);
}

TEST_F(WalkArchivesTest, UnreadableArchiveIsReportedAndSkipped) {
  // A FIFO under an archive's name is found like a file but never opened.
  ASSERT_EQ(0, mkfifo(tmp_.Path("a.zip").c_str(), 0644));
  // The same fixture under the name b.zip is the one readable archive.
  Put("members.zip", "b.zip", 0644);
  FinderOptions opts;
  opts.Patterns = {"a*"};
  const std::string failed = "Unable to read archive " + dir_ + "/a.zip\n";
  const std::string listed = "\n" + dir_ + "\n" +
      "(b.zip               613  5.03.24 14:07 ....)\n"
      "+ a_very_long_        17  4.03.21  5:06\n";
  // The two come in directory order.
  const std::string text = Run(opts, true);
  // Either order is accepted, since the test cannot fix the order in which the directory lists the
  // FIFO and b.zip.
  EXPECT_TRUE(text == failed + listed || text == listed + failed) << text;
  EXPECT_EQ(1u, entries_);
  // Only the readable archive's member counts: one entry of 17 bytes, the compressed size shown in
  // its line.
  EXPECT_EQ(17, bytes_);
}

}  // namespace
}  // namespace kestra
