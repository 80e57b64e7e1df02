/*
 * Checks how Listing turns FileRecords into the finder's entry lines, headings and totals, and how
 * ComputeColumnWidths sizes the columns from a margin. Each test builds records with File and
 * lists them through a Listing that writes to an Output whose sink is a string. Flush must come
 * before the string is read, because Output holds lines in a block. PinnedFormats fixes the date,
 * time and thousands-separator formats that the expected strings rely on. ShownEntryLine runs the
 * longer path through a fake file system and FileList, so a description file's encoding and code
 * page reach the line as the finder passes them.
 */
#include "finder/listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "finder/output.h"
#include "library/descriptions/file_list.h"
#include "library/descriptions/file_record.h"
#include "library/listing/formats.h"
#include "library/platform/date_time.h"
#include "library/text/code_page.h"
#include "testing/fake_file_system.h"
#include "testing/pinned_formats.h"

namespace kestra {
namespace {

// Every record gets the same stamp, shown under the pinned formats as " 5.03.24" and "14:07", so
// the expected lines differ only in name, extension, size, attributes and description.
FileRecord File(const std::string& name, const std::string& ext, int64_t size,
                const std::string& desc = "", uint8_t attr = 0) {
  FileRecord r;
  r.Name = name;
  r.Ext = ext;
  r.Size = size;
  r.Attr = attr;
  r.Time = DateTime{2024, 3, 5, 14, 7, 0};
  r.AssignDesc(desc);
  return r;
}

TEST(ColumnWidthsTest, MarginsAndLimits) {
  Formats f = PinnedFormats();
  ColumnWidths w = ComputeColumnWidths(f, std::nullopt, true, 80);
  EXPECT_EQ(8, w.DateWidth);
  EXPECT_EQ(5, w.TimeWidth);
  EXPECT_EQ(33, *w.DescWidth);  // 77 - 31 - 8 - 5: lines of 78 on 80 columns
  // With the third argument false and no margin there is no description width, and the whole
  // description is written.
  EXPECT_FALSE(ComputeColumnWidths(f, std::nullopt, false, 80).DescWidth);
  // A margin of 60 leaves 60 - 44 = 16 for the description, taking off the same 44 columns as
  // above.
  EXPECT_EQ(16, *ComputeColumnWidths(f, 60, false, 80).DescWidth);
  // Out of range margins are limited: never below 0, never past 254.
  EXPECT_EQ(0, *ComputeColumnWidths(f, 10, false, 80).DescWidth);
  // With the third argument true and no margin, 20 columns give a margin of 17, as 80 gave 77, and
  // 17 - 44 is limited to 0.
  EXPECT_EQ(0, *ComputeColumnWidths(f, std::nullopt, true, 20).DescWidth);
  // 255 is limited to 254 before the 44 columns are taken off, which gives 210.
  EXPECT_EQ(254 - 44, *ComputeColumnWidths(f, 255, false, 80).DescWidth);
  // A description width becomes a fixed left-aligned field; without one, as below, the field has
  // no width.
  EXPECT_EQ("%-8s%4s  %10s %8s %5s %4s %-33s",
            ComposeListLine(ComputeColumnWidths(f, std::nullopt, true, 80)));
  EXPECT_EQ("%-8s%4s  %10s %8s %5s %4s %-s",
            ComposeListLine(ComputeColumnWidths(f, std::nullopt, false, 80)));
}

TEST(ListingTest, EntryLinesHeadingAndCounts) {
  Formats f = PinnedFormats();
  std::string text;
  Output out(&text, false, Charset::kBytes);
  // Margin 77 gives the 33-column description seen in the padded lines below.
  Listing listing(&out, &f, ComputeColumnWidths(f, 77, false, 80), false);
  // A directory shows <DIR> in its size field, and attribute 0x10 shows as four dots: the
  // directory bit is not among the attribute letters.
  FileRecord dir = File("sub", "", 0, "", 0x10);
  dir.IsDir = true;
  listing.ListEntry(dir, "/tmp/x/", TextEncoding::kCp437, CodePage::Cp437());
  // Attribute 0x03 shows as rh.., and the size gets the pinned thousands separator.
  listing.ListEntry(File("readme", ".c", 12345, "A description", 0x03), "/tmp/x/",
                    TextEncoding::kCp437, CodePage::Cp437());
  // The directory total counts both entries but only the file's bytes.
  listing.PrintDirTotal();
  out.Flush();
  EXPECT_EQ(
      std::string("\n") +
      "/tmp/x/\n"
      // name 8, ext 4, 2 blanks, size 10, date 8, time 5, attributes 4,
      // description 33 (margin 77).
      "sub     " "    " "  " "     <DIR>" " " " 5.03.24" " " "14:07" " " "...." " " +
          std::string(33, ' ') + "\n"
      "readme  " "  .c" "  " "    12'345" " " " 5.03.24" " " "14:07" " " "rh.." " " +
          "A description" + std::string(20, ' ') + "\n"
      "   2 entries,     12'345 Bytes\n",
      text);
  // EntryCount counts the directory entry too, while ByteTotal holds the file's size alone.
  EXPECT_EQ(2u, listing.EntryCount);
  EXPECT_EQ(12345, listing.ByteTotal);
}

TEST(ListingTest, ShortensNamesAndMovesLargeSizesToAUnit) {
  Formats f = PinnedFormats();
  std::string text;
  Output out(&text, false, Charset::kBytes);
  // Margin 50 leaves 50 - 44 = 6 columns for the description, so only "cut at" is shown.
  Listing listing(&out, &f, ComputeColumnWidths(f, 50, false, 80), false);
  // 10 GiB does not fit the ten columns in bytes or in K.
  listing.ListEntry(File("averylongname", ".html", int64_t(10) << 30,
                         "cut at the margin here"),
                    "/", TextEncoding::kCp437, CodePage::Cp437());
  out.Flush();
  // The name and extension are cut to their 8 and 4 columns, each ending in ~. 10 GiB is
  // 10'737'418'240 bytes, or 10'485'760K; both are wider than ten columns, so it shows as 10'240M.
  // The final newline is dropped before the comparison.
  EXPECT_EQ("\n/\naverylo~.ht~     10'240M  5.03.24 14:07 .... cut at",
            text.substr(0, text.size() - 1));
  // The total keeps the exact bytes; only its display moves to a unit.
  EXPECT_EQ(int64_t(10) << 30, listing.ByteTotal);
}

// Each line is built in the same buffer: one that follows a longer line,
// or a line laid out in cells, holds nothing of it.
TEST(ListingTest, ALineHoldsNothingOfTheLongerOneBefore) {
  Formats f = PinnedFormats();
  // Each charset gets its own Output and Listing, so nothing carries over between the two passes.
  for (Charset charset : {Charset::kBytes, Charset::kUtf8}) {
    std::string text;
    Output out(&text, false, charset);
    // With no margin nothing pads the description column, so a line with an empty description ends
    // right after the blank that follows its attributes.
    Listing listing(&out, &f, ComputeColumnWidths(f, std::nullopt, false, 80), false);
    const FileRecord short_one = File("a", ".c", 5);
    // A short line, then a long one and a non-ASCII one, then the short line again, which must
    // come out exactly as it did the first time.
    for (const FileRecord& rec :
         {short_one, File("long", ".txt", 5, std::string(300, 'd')),
          File("caf\xC3\xA9", ".txt", 5, "caf\xC3\xA9 " + std::string(40, 'x')),
          short_one}) {
      listing.ListEntry(rec, "/x/", TextEncoding::kUtf8, CodePage::Cp437());
    }
    out.Flush();
    // The heading's empty line and directory, then the four entry lines.
    std::vector<std::string> lines;
    // Splits the text on newlines; every line the listing writes ends in one, so no piece is lost.
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(text.substr(at, end - at));
    ASSERT_EQ(6u, lines.size()) << text;
    EXPECT_EQ("a       " "  .c" "           5  5.03.24 14:07 .... ", lines[2]);
    EXPECT_EQ(255u, lines[3].size());  // cut where the longest line ends
    EXPECT_EQ(lines[2], lines[5]) << int(charset);
  }
}

TEST(ListingTest, BareLinesNeitherHeadNorCount) {
  Formats f = PinnedFormats();
  std::string text;
  Output out(&text, false, Charset::kBytes);
  // The last argument true selects bare lines: the path, name and extension, with no heading,
  // columns or counts.
  Listing listing(&out, &f, ComputeColumnWidths(f, std::nullopt, false, 80), true);
  listing.ListEntry(File("a", ".txt", 5), "/d/", TextEncoding::kCp437, CodePage::Cp437());
  // An empty extension adds nothing, and the root directory gives /b.
  listing.ListEntry(File("b", "", 5), "/", TextEncoding::kCp437, CodePage::Cp437());
  out.Flush();
  EXPECT_EQ("/d/a.txt\n/b\n", text);
  // Bare lines are not counted.
  EXPECT_EQ(0u, listing.EntryCount);
}

TEST(ListingTest, TotalsSingularPluralWideCountsAndLargeTotals) {
  Formats f = PinnedFormats();
  // Each case gives the counters and both expected total lines.
  struct Case {
    uint64_t count;
    int64_t bytes;
    const char* dir_total;
    const char* run_total;
  } cases[] = {
      {1, 5, "   1 entry,            5 Bytes", "     1 file,           5 Bytes"},
      {2, 0, "   2 entries,          0 Bytes", "     2 files,          0 Bytes"},
      // Counts widen their field; totals keep theirs and move to a unit.
      {999, 99999999, " 999 entries, 99'999'999 Bytes",
       "   999 files, 99'999'999 Bytes"},
      {1000, 100000000, "1'000 entries,    97'656K Bytes",
       " 1'000 files,100'000'000 Bytes"},
      {1234, 123456789012, "1'234 entries,   117'737M Bytes",
       " 1'234 files,   117'737M Bytes"},
      {100000, 1000000000, "100'000 entries,   976'562K Bytes",
       "100'000 files,   976'562K Bytes"},
  };
  // Counts are singular only at 1 and widen their field when needed. A total too wide for its
  // field moves to K or M by division rounded down: 100'000'000 / 1024 gives 97'656K,
  // 123'456'789'012 / 1'048'576 gives 117'737M and 1'000'000'000 / 1024 gives 976'562K. The run
  // total still shows 100'000'000 whole where the directory total cannot.
  for (const Case& c : cases) {
    std::string text;
    Output out(&text, false, Charset::kBytes);
    Listing listing(&out, &f, ComputeColumnWidths(f, std::nullopt, false, 80),
                    false);
    // The counters are set directly, as if entries had been listed, so no entry line comes before
    // the totals.
    listing.DirEntryCount = listing.EntryCount = c.count;
    listing.DirByteTotal = listing.ByteTotal = c.bytes;
    listing.PrintDirTotal();
    // PrintTotals writes a rule of 48 dashes above the run total.
    listing.PrintTotals();
    out.Flush();
    EXPECT_EQ(std::string(c.dir_total) + "\n" + std::string(48, '-') + "\n" +
                  c.run_total + "\n",
              text);
  }
  std::string text;
  Output out(&text, false, Charset::kBytes);
  Listing listing(&out, &f, ComputeColumnWidths(f, std::nullopt, false, 80), false);
  // With nothing counted, the rule is followed by a message instead of counts.
  listing.PrintTotals();
  out.Flush();
  EXPECT_EQ(std::string(48, '-') + "\nno files found.\n", text);
}

// Entry lines in a UTF-8 locale: a file of 5 bytes in /d, whose
// descript.ion holds desc_file, read as the finder reads it, under the code
// page named by codepage, listed with a margin of 60 (a description column
// of 16 cells) or none.
struct CellCase {
  // Names the case in the message of a failing check.
  const char* what;
  std::string name;
  // The raw bytes of descript.ion.
  std::string desc_file;
  // The name passed to CodePage::Named.
  const char* codepage;
  // nullopt lists with no margin.
  std::optional<int> margin;
  std::string line;  // the entry line as shown
};

// Returns the shown line, or a text naming the step that failed, so a failing case prints its
// cause where the expected line would be.
std::string ShownEntryLine(const CellCase& c) {
  const CodePage* page = CodePage::Named(c.codepage);
  if (page == nullptr) return "no code page " + std::string(c.codepage);
  FakeFileSystem fs;
  fs.AddDirectory("/d");
  fs.ChangeDirectory("/d");
  // The content gives the file its size of 5, which kMid expects.
  fs.AddFile("/d/" + c.name, "12345", PackDateTime({2024, 3, 5, 14, 7, 0}));
  fs.AddFile("/d/descript.ion", c.desc_file);
  ListSettings settings;
  // The fixed code page decides how description bytes that are not UTF-8 are read.
  settings.CodePages.fixed = page;
  FileList list(&fs, settings);
  list.Init("/d", "*.*", 0);
  // Matches on Name plus Ext because the record holds the full name split in two; a negative index
  // means no record matched.
  const int index = list.FirstThat(
      [&](const FileRecord& r) { return r.Name + r.Ext == c.name; });
  if (index < 0) return "not listed";
  Formats f = PinnedFormats();
  std::string text;
  Output out(&text, false, Charset::kUtf8);
  Listing listing(&out, &f, ComputeColumnWidths(f, c.margin, false, 80), false);
  // The description file's encoding and code page go with the record, as the finder passes them.
  listing.ListEntry(*list.At(index), "/d/", list.DescFile().encoding, *list.DescFile().code_page);
  out.Flush();
  const std::string heading = "\n/d/\n";
  // Everything after the heading is the entry line.
  if (text.compare(0, heading.size(), heading) != 0) return "heading: " + text;
  return text.substr(heading.size());
}

// The fields between the extension and the description: size 5, the date,
// the time, no attributes.
const std::string kMid = "           5  5.03.24 14:07 .... ";

TEST(ListingCellsTest, NamesAndDescriptionsAreLaidOutInCells) {
  // With a margin, each description is padded or cut to 16 cells. A wide character counts as two
  // cells, so one that would cross the margin becomes a blank. A UTF-8 or UTF-16 mark decides the
  // description's encoding, and bytes that are not UTF-8 are read through the named code page.
  const CellCase cases[] = {
      {"accented, UTF-8 file", "caf\xC3\xA9.txt",
       "caf\xC3\xA9.txt Franz\xC3\xB6sische Notizen\r\n", "437", 60,
       "café    .txt" + kMid + "Französische Not\n"},
      {"accented, CP437 file", "caf\xC3\xA9.txt",
       "caf\xC3\xA9.txt Franz\x94sische\r\n", "437", 60,
       "café    .txt" + kMid + "Französische    \n"},
      {"UTF-8 file with a mark", "caf\xC3\xA9.txt",
       "\xEF\xBB\xBF" "caf\xC3\xA9.txt Un caf\xC3\xA9 \xE2\x80\x93 noir\r\n", "437",
       60, "café    .txt" + kMid + "Un café – noir  \n"},
      // 日本語テキスト: 14 cells, shown in 8 as 日本語~ and a blank; a wide
      // character that would straddle the margin is a blank.
      {"wide name and wide text at the margin",
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9"
       "\xE3\x83\x88.\xE6\x96\x87",
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9"
       "\xE3\x83\x88.\xE6\x96\x87 a\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE"
       "\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88\r\n",
       "437", 60, "日本語~  .文" + kMid + "a日本語のテキス \n"},
      {"wide text ending on the margin", "wide.txt",
       "wide.txt ab\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86"
       "\xE3\x82\xAD\xE3\x82\xB9xyz\r\n",
       "437", 60, "wide    .txt" + kMid + "ab日本語のテキス\n"},
      // A mark of zero width stays with the character before it, also at
      // the margin.
      {"combining marks", "cafe\xCC\x81.md",
       "cafe\xCC\x81.md 0123456789abcde\xCC\x81" "f\xCC\x81xyz\r\n", "437", 60,
       "cafe\xCC\x81     .md" + kMid + "0123456789abcde\xCC\x81" "f\xCC\x81\n"},
      // A name that is no UTF-8 shows each byte by its code-page glyph.
      {"name not UTF-8", "caf\xE9.t\xFF", "caf\xE9.t\xFF Le caf\x82 noir\r\n",
       "437", 60, "cafΘ     .t\u00a0" + kMid + "Le café noir    \n"},
      {"control bytes", "a\x01.txt", "a\x01.txt x\x07y\r\n", "437", 60,
       "a☺      .txt" + kMid + "x•y             \n"},
      {"code page 1251", "\xF4\xE0\xE9\xEB.txt",
       "\xF4\xE0\xE9\xEB.txt \xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!\r\n", "1251",
       60, "файл    .txt" + kMid + "Привет, мир!    \n"},
      {"code page 866", "doc.txt", "doc.txt \x8F\xE0\xA8\xA2\xA5\xE2, \xAC\xA8\xE0!\r\n",
       "866", 60, "doc     .txt" + kMid + "Привет, мир!    \n"},
      // UTF-16 (little-endian, with its mark): "Мир" and a CR LF.
      {"UTF-16 file", "mir.txt",
       std::string("\xFF\xFEm\0i\0r\0.\0t\0x\0t\0 \0\x1C\x04\x38\x04\x40\x04\r\0\n\0",
                   28),
       "437", 60, "mir     .txt" + kMid + "Мир             \n"},
      // Without a margin the whole description, nothing added.
      {"no margin", "caf\xC3\xA9.txt",
       "caf\xC3\xA9.txt Franz\xC3\xB6sische Notizen \xE6\x97\xA5\r\n", "437",
       std::nullopt, "café    .txt" + kMid + "Französische Notizen 日\n"},
  };
  // c.what tells which case failed.
  for (const CellCase& c : cases) EXPECT_EQ(c.line, ShownEntryLine(c)) << c.what;
}

TEST(ListingCellsTest, HeadingsShowNamesAndBareLinesKeepBytesWhenRedirected) {
  Formats f = PinnedFormats();
  // The first piece is valid UTF-8 and the second is not, so each is shown by its own rule.
  const std::string dir = "/caf\xC3\xA9/caf\x82";
  struct Case {
    bool bare;
    bool console;
    std::string shown;
  } cases[] = {
      {false, false,
       "\n/café/café/\n"
       "\xC3\xBC" "ber   " "     " + kMid + "\n"},
      {true, false, dir + "/\xC3\xBC" "ber\n"},
      {true, true, "/café/café/über\n"},
  };
  // A normal listing shows the heading and names as characters. A redirected bare line keeps its
  // bytes unchanged, while a bare line on the console is converted like the heading.
  for (const Case& c : cases) {
    std::string text;
    Output out(&text, c.console, Charset::kUtf8);
    Listing listing(&out, &f, ComputeColumnWidths(f, std::nullopt, false, 80),
                    c.bare);
    FileRecord rec = File("\xC3\xBC" "ber", "", 5);
    listing.ListEntry(rec, dir + "/", TextEncoding::kUtf8, CodePage::Cp437());
    out.Flush();
    EXPECT_EQ(c.shown, text) << c.bare << c.console;
  }
}

TEST(ListingCellsTest, AsciiLinesAreTheSameInBytesAndInCells) {
  Formats f = PinnedFormats();
  // Margin 50 cuts the long name and the description; no margin lets the 300-byte description run
  // to the line's limit.
  for (std::optional<int> margin : {std::optional<int>(50), std::optional<int>()}) {
    std::string bytes, cells;
    Output byte_out(&bytes, false, Charset::kBytes);
    Output cell_out(&cells, false, Charset::kUtf8);
    Listing byte_listing(&byte_out, &f, ComputeColumnWidths(f, margin, false, 80), false);
    Listing cell_listing(&cell_out, &f, ComputeColumnWidths(f, margin, false, 80), false);
    // The same two entries go to both listings, one with a CP437 description encoding and one with
    // a UTF-8 one.
    for (Listing* l : {&byte_listing, &cell_listing}) {
      l->ListEntry(File("averylongname", ".html", 5, "cut at the margin here"), "/x/",
                   TextEncoding::kCp437, CodePage::Cp437());
      l->ListEntry(File("a", ".c", 5, std::string(300, 'd')), "/x/",
                   TextEncoding::kUtf8, CodePage::Cp437());
    }
    byte_out.Flush();
    cell_out.Flush();
    // ASCII-only lines come out byte for byte the same, whether written as bytes or laid out in
    // cells.
    EXPECT_EQ(bytes, cells);
  }
}

}  // namespace
}  // namespace kestra
