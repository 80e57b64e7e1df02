/*
 * Tests the directory walk against a fake file system wrapped in a counter, and tests the
 * entry-selection rules on their own. WalkTest sets up one Output over a string and Formats from a
 * default country. Run sets the start directory, makes an 80-column Listing, runs a Walker over an
 * empty drive table, flushes, and leaves the entry count behind. The counter records how often
 * each directory is listed and each file is read, so tests can check that nothing is read twice.
 * The last two tests call SelectEntry directly with hand-built records and options, and in one
 * case a TextNeedle.
 */
#include "finder/walk.h"

#include <gtest/gtest.h>

#include "finder/listing.h"
#include "finder/output.h"
#include "library/descriptions/file_record.h"
#include "library/listing/formats.h"
#include "library/platform/date_time.h"
#include "library/platform/drives.h"
#include "testing/counting_file_system.h"
#include "testing/fake_file_system.h"

namespace kestra {
namespace {

// One packed date and time given to every fake entry; none of the expected texts here shows it.
const uint32_t kTime = PackDateTime(DateTime{2024, 1, 2, 3, 4, 0});

class WalkTest : public ::testing::Test {
 protected:
  WalkTest() : out(&text, false, Charset::kBytes) {
    CountryInfo country;
    formats.InitFormats(country, true);
  }

  // Runs the walk from start with opts, bare or not.
  std::string Run(FinderOptions opts, const std::string& start,
                  const ListSettings& settings = ListSettings()) {
    // opts is taken by value, so setting StartDir here does not reach the caller's options.
    opts.StartDir = start;
    Listing listing(&out, &formats,
                    ComputeColumnWidths(formats, std::nullopt, false, 80),
                    opts.BareListing);
    // The walker goes through fs, the counting wrapper, so listings and reads of the fake are
    // tallied.
    Walker walker(&fs, opts, settings, &listing, &out, &formats);
    DriveTable drives;
    // With no drives in the table, the walk takes StartDir as its start.
    walker.Search(drives);
    out.Flush();
    // text is not cleared here, so a test that runs twice clears it between runs.
    entries = listing.EntryCount;
    return text;
  }

  FakeFileSystem fake;
  // fs forwards to fake, so it must be declared after it.
  CountingFileSystem fs{&fake};
  Formats formats;
  std::string text;
  Output out;
  uint64_t entries = 0;
};

TEST_F(WalkTest, OrderWithinOneDirectoryAndListedTwice) {
  fake.AddDirectory("/t/b", kTime);
  fake.AddDirectory("/t/a", kTime);
  fake.AddFile("/t/x.txt", "12345", kTime);
  fake.AddFile("/t/y.doc", "1", kTime);
  fake.AddFile("/t/a/z.txt", "", kTime);
  FinderOptions opts;
  opts.BareListing = true;
  // x.txt matches both patterns and is listed once for each, and the files of /t come before those
  // of its subdirectory a.
  opts.Patterns = {"*.txt", "*.t*"};
  // The trailing slash of the start is not doubled in the paths.
  EXPECT_EQ("/t/x.txt\n/t/x.txt\n/t/a/z.txt\n/t/a/z.txt\n", Run(opts, "/t/"));
}

TEST_F(WalkTest, EachDirectoryAndDescriptionFileReadOnce) {
  fake.AddFile("/t/x.txt", "1", kTime);
  fake.AddFile("/t/DESCRIPT.ION", "x.txt one\r\n", kTime);
  fake.AddFile("/t/s/y.txt", "1", kTime);
  fake.AddFile("/t/s/descript.ion", "y.txt two\r\n", kTime);
  FinderOptions opts;
  // Three patterns in one run still list each directory once and read each description file once,
  // whichever case its name is in.
  opts.Patterns = {"*.*", "x.*", "*.txt"};
  // A search for o makes the descriptions needed; both of them contain an o.
  opts.DescSearch = "o";
  Run(opts, "/t");
  EXPECT_EQ(5u, entries);  // x.txt under three patterns, y.txt under two
  for (const char* dir : {"/t", "/t/s"}) EXPECT_EQ(1, fs.listings.At(dir)) << dir;
  EXPECT_EQ(1, fs.reads.At("/t/DESCRIPT.ION"));
  EXPECT_EQ(1, fs.reads.At("/t/s/descript.ion"));
}

// A bare listing that selects by no description reads a description file
// only when it may hold a line too long to read whole; every other run
// reads each one.
TEST_F(WalkTest, DescriptionFilesReadOnlyWhenSomethingNeedsThem) {
  fake.AddFile("/t/x.txt", "1", kTime);
  fake.AddFile("/t/DESCRIPT.ION", "x.txt one\r\n", kTime);
  fake.AddFile("/t/s/y.txt", "1", kTime);
  // The name and its space plus 65531 bytes make a line of 6 + 65531 = 65537 bytes, one past 64
  // KiB, so this file is read in every case.
  fake.AddFile("/t/s/descript.ion", "y.txt " + std::string(65531, 't'), kTime);
  ListSettings automatic;
  automatic.CodePages.automatic = true;
  struct Case {
    const char* what;
    bool bare;
    const char* search;
    const ListSettings* settings;
    // How often the short /t/DESCRIPT.ION is read in the case.
    int small_reads;
  } cases[] = {
      {"bare", true, "", nullptr, 0},
      {"bare, by description", true, "o", nullptr, 1},
      {"bare, automatic code page", true, "", &automatic, 1},
      {"full listing", false, "", nullptr, 1},
  };
  for (const Case& c : cases) {
    // The read counts are reset for each case; the fake keeps its files.
    fs.reads = CallCount();
    FinderOptions opts;
    opts.BareListing = c.bare;
    opts.DescSearch = c.search;
    // Archive kinds are off, so only description files are at issue.
    opts.NoArchiveKinds();
    Run(opts, "/t", c.settings ? *c.settings : ListSettings());
    EXPECT_EQ(c.small_reads, fs.reads.At("/t/DESCRIPT.ION")) << c.what;
    EXPECT_EQ(1, fs.reads.At("/t/s/descript.ion")) << c.what;
  }
}

TEST_F(WalkTest, StaysOnItsFileSystem) {
  fake.AddFile("/t/in/a.txt", "", kTime);
  fake.AddFile("/t/mnt/b.txt", "", kTime);
  // /t/mnt gets a device unlike its parent's, so the walk does not enter it.
  fake.SetDevice("/t/mnt", 2);
  FinderOptions opts;
  opts.BareListing = true;
  opts.Patterns = {"*.txt"};
  opts.NoArchiveKinds();
  EXPECT_EQ("/t/in/a.txt\n", Run(opts, "/t/"));
}

TEST_F(WalkTest, StartDirectoryThatCannotBeEntered) {
  fake.AddFile("/here/a.txt", "", kTime);
  fs.ChangeDirectory("/here");
  fake.AddFile("/locked/b.txt", "", kTime);
  fake.FailPath("/locked", kDosAccessDenied);
  FinderOptions opts;
  opts.BareListing = true;
  // A start that does not exist and one that is refused give the same message, named without the
  // trailing slash; nothing from the current directory is listed.
  EXPECT_EQ("Unable to read directory /missing\n", Run(opts, "/missing/"));
  text.clear();
  EXPECT_EQ("Unable to read directory /locked\n", Run(opts, "/locked/"));
}

// The bare listing's standard output holds paths only: a directory that
// cannot be read is reported on standard error, and the walk goes on.
TEST_F(WalkTest, BareListingReportsOnStandardError) {
  fake.AddFile("/t/a.txt", "", kTime);
  fake.AddFile("/t/locked/b.txt", "", kTime);
  fake.AddFile("/t/z/c.txt", "", kTime);
  fake.FailPath("/t/locked", kDosAccessDenied);
  std::string errors;
  // From here on, messages go to errors, so the text holds paths alone.
  out.SendMessagesToStandardError(Charset::kBytes, &errors);
  FinderOptions opts;
  opts.BareListing = true;
  opts.Patterns = {"*.txt"};
  // The locked directory is skipped and the walk goes on to /t/z.
  EXPECT_EQ("/t/a.txt\n/t/z/c.txt\n", Run(opts, "/t"));
  EXPECT_EQ("Unable to read directory /t/locked\n", errors);
}

// A description file that cannot be read, or is larger than a whole-file
// read takes, is named on standard error, bare listing or not, and its
// directory is listed without descriptions.
TEST_F(WalkTest, UnreadableDescriptionFileIsReportedAndPassedOver) {
  fake.AddFile("/t/a.txt", "", kTime);
  fake.AddFile("/t/DESCRIPT.ION", "a.txt secret words\r\n", kTime);
  fake.FailPath("/t/DESCRIPT.ION", kDosAccessDenied);
  fake.AddFile("/t/s/b.txt", "", kTime);
  std::string huge = "b.txt huge words\r\n";
  // One byte past kMaxReadFileSize makes the file larger than a whole-file read takes.
  huge.resize(kMaxReadFileSize + 1, ' ');
  fake.AddFile("/t/s/descript.ion", huge, kTime);
  huge = std::string();
  std::string errors;
  // errors collects what is written to standard error.
  out.SetErrorCharset(Charset::kBytes, &errors);
  FinderOptions opts;
  opts.Patterns = {"*.txt"};
  opts.SearchArj = opts.SearchLzh = opts.SearchZip = false;
  const std::string got = Run(opts, "/t");
  // Names are padded into name and extension columns, so a.txt shows as a, spaces, then .txt.
  EXPECT_NE(got.find("a       .txt"), std::string::npos) << got;
  EXPECT_NE(got.find("b       .txt"), std::string::npos) << got;
  // No description text reaches the listing from either file.
  EXPECT_EQ(got.find("words"), std::string::npos) << got;
  EXPECT_EQ(errors, "Unable to read /t/DESCRIPT.ION\nUnable to read /t/s/descript.ion\n");
}

TEST_F(WalkTest, HeadingTotalsAndRootShownAsSlash) {
  fake.AddFile("/r.txt", "abc", kTime);
  FinderOptions opts;
  opts.Patterns = {"r.*"};
  opts.NoArchiveKinds();
  std::string got = Run(opts, "/");
  // The listing opens with a blank line and the heading /, then the entry.
  EXPECT_EQ(0u, got.find("\n/\nr       .txt"));
  // The totals count one entry of three bytes, the length of abc.
  EXPECT_NE(std::string::npos, got.find("   1 entry,            3 Bytes\n"));
}

TEST_F(WalkTest, WarningForOverlongDescriptions) {
  fake.AddFile("/t/a.txt", "", kTime);
  // Only a line over 64 KiB is cut; a long description is not.
  fake.AddFile("/t/descript.ion",
               "a.txt " + std::string(65536, 'd') + "\r\nb.txt " + std::string(500, 'd'),
               kTime);
  // 6 + 65530 = 65536 bytes: exactly 64 KiB, which is not cut and brings no warning.
  fake.AddFile("/t/s/descript.ion", "b.txt " + std::string(65530, 'd'), kTime);
  fake.AddFile("/t/s/b.txt", "", kTime);
  FinderOptions opts;
  opts.BareListing = true;
  opts.Patterns = {"a.*", "*.txt"};
  opts.NoArchiveKinds();
  const std::string warning =
      "Warning! Some descriptions are too long; they will be truncated.\n";
  // The warning comes before the first path of each of the two pattern passes over /t, and never
  // for /t/s.
  EXPECT_EQ(warning + "/t/a.txt\n" + warning + "/t/a.txt\n/t/s/b.txt\n",
            Run(opts, "/t"));
}

TEST_F(WalkTest, DrivesInLetterOrderFixedOrAll) {
  fake.AddFile("/c.txt", "", kTime);
  fake.AddFile("/data/d.txt", "", kTime);
  fake.AddFile("/net/e.txt", "", kTime);
  // Each mount point gets its own device, so the walk of one drive does not run on into another.
  fake.SetDevice("/data", 2);
  fake.SetDevice("/net", 3);
  DriveTable drives;
  // Two local ext4 mounts and one nfs mount; only the nfs one is left out when FixedDrives is set.
  drives.BuildFromMounts(&fs,
                         {{"/dev/sda1", "/", "ext4"},
                          {"/dev/sdb1", "/data", "ext4"},
                          {"server:/e", "/net", "nfs"}},
                         {});
  for (bool all : {false, true}) {
    text.clear();
    FinderOptions opts;
    opts.BareListing = true;
    opts.Patterns = {"*.txt"};
    opts.FixedDrives = !all;
    opts.AllDrives = all;
    Listing listing(&out, &formats,
                    ComputeColumnWidths(formats, std::nullopt, false, 80), true);
    Walker walker(&fs, opts, ListSettings(), &listing, &out, &formats);
    walker.Search(drives);
    out.Flush();
    // Fixed drives leave out the network mount; all drives take it too, in letter order.
    EXPECT_EQ(all ? "/c.txt\n/data/d.txt\n/net/e.txt\n" : "/c.txt\n/data/d.txt\n",
              text);
  }
}

TEST(SelectEntryTest, Rules) {
  FileRecord plain;
  FileRecord described;
  described.AssignDesc("Holds the Foo text");
  FileRecord continued;
  continued.AssignDesc("First line");
  continued.AddContinuationLine("  then more");
  continued.AddContinuationLine("\tand the Foo word");
  FileRecord only_continued;
  only_continued.AddContinuationLine("  Foo below an empty line");
  FileRecord across;  // a word is not put together across two lines
  across.AssignDesc("ends with Fo");
  across.AddContinuationLine("o");
  FileRecord readonly;
  readonly.Attr = kAttrReadOnly;
  FileRecord readonly_hidden;
  readonly_hidden.Attr = kAttrReadOnly | kAttrHidden;

  FinderOptions all;
  FinderOptions by_desc;
  by_desc.DescSearch = "Foo";
  FinderOptions by_lower_desc;
  by_lower_desc.DescSearch = "foo";
  FinderOptions by_attr;
  by_attr.AttrFilter = true;
  by_attr.AttrWanted = kAttrReadOnly;
  // described has no attributes set, so its selection under desc_and_attr rests on the description
  // match.
  FinderOptions desc_and_attr = by_desc;
  desc_and_attr.AttrFilter = true;
  desc_and_attr.AttrWanted = kAttrReadOnly;

  struct Case {
    const FileRecord* rec;
    const FinderOptions* opts;
    bool selected;
  } cases[] = {
      {&plain, &all, true},
      {&described, &by_desc, true},
      {&described, &by_lower_desc, false},  // case is kept
      {&plain, &by_desc, false},
      {&continued, &by_desc, true},
      {&only_continued, &by_desc, true},
      {&across, &by_desc, false},
      {&readonly, &by_attr, true},
      {&readonly_hidden, &by_attr, false},  // the whole byte must equal
      {&plain, &by_attr, false},
      {&described, &desc_and_attr, true},   // the description decides alone
  };
  // The attribute argument is the options' own AttrWanted in every case.
  for (const Case& c : cases)
    EXPECT_EQ(c.selected, SelectEntry(*c.rec, *c.opts, c.opts->AttrWanted));
}

TEST(SelectEntryTest, SearchByCharactersFindsAWordInEitherEncoding) {
  FileRecord cp437;
  cp437.AssignDesc("Le caf\x82 noir");
  FileRecord utf8;
  utf8.AssignDesc("Le caf\xC3\xA9 noir");
  FileRecord plain;
  plain.AssignDesc("Le cafe noir");
  FinderOptions cafe;
  cafe.DescSearch = "caf\xC3\xA9";  // café as the locale writes it
  // The needle is built from the UTF-8 search text with CP437 as the code page, so it can match
  // the word in either file's bytes.
  const TextNeedle needle(cafe.DescSearch, TextEncoding::kUtf8, CodePage::Cp437());
  const TextEncoding kCp437 = TextEncoding::kCp437, kUtf8 = TextEncoding::kUtf8;

  struct Case {
    const char* what;
    const FileRecord* rec;
    const TextNeedle* needle;
    TextEncoding encoding;
    bool selected;
  } cases[] = {
      {"cp437 file, by characters", &cp437, &needle, kCp437, true},
      {"utf-8 file, by characters", &utf8, &needle, kUtf8, true},
      {"plain text, by characters", &plain, &needle, kCp437, false},
      // Byte for byte (a locale that is not UTF-8), as before.
      {"cp437 file, by bytes", &cp437, nullptr, kCp437, false},
      {"utf-8 file, by bytes", &utf8, nullptr, kUtf8, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.selected, SelectEntry(*c.rec, cafe, 0, c.needle, c.encoding)) << c.what;
}

}  // namespace
}  // namespace kestra
