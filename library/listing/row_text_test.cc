/*
 * Tests both row forms and their helpers against literal expected rows. TestFormats fixes the
 * date, time and thousands styles. Rec builds every record from a find entry that carries the same
 * timestamp, so each row's date and time read "24-03-05 14:07". Most tests walk a table of cases
 * and tag each failure with its inputs.
 */
#include "library/listing/row_text.h"

#include <gtest/gtest.h>

#include <string>

#include "library/listing/formats.h"
#include "library/platform/date_time.h"
#include "library/text/text_codec.h"

namespace kestra {
namespace {

// Year-month-day dates with "-", 24-hour times, "," between thousands.
Formats TestFormats() {
  CountryInfo country;
  country.DateOrder = 2;
  country.DateSep = '-';
  country.TimeSep = ':';
  country.ThousandsSep = ',';
  Formats f;
  f.InitFormats(country, true);
  return f;
}

// dir sets the directory attribute on the entry. The record is built from the entry as a directory
// scan would build it.
FileRecord Rec(const std::string& name, int64_t size = 0, bool dir = false) {
  DateTime t;
  t.Year = 2024;
  t.Month = 3;
  t.Day = 5;
  t.Hour = 14;
  t.Min = 7;
  FindRecord entry;
  entry.Name = name;
  entry.Size = size;
  entry.Attr = dir ? kAttrDirectory : 0;
  entry.Time = PackDateTime(t);
  return FileRecord::InitFromFind(entry);
}

// A width of 1 leaves only the tilde, and a width of 0 leaves nothing.
TEST(ShortenWithTilde, KeepsFirstCharactersAndMarksTheCut) {
  EXPECT_EQ(ShortenWithTilde("longfilename", 8), "longfil~");
  EXPECT_EQ(ShortenWithTilde("exactly8", 8), "exactly8");
  EXPECT_EQ(ShortenWithTilde(".config", 4), ".co~");
  EXPECT_EQ(ShortenWithTilde("ab", 1), "~");
  EXPECT_EQ(ShortenWithTilde("ab", 0), "");
}

// Where a part fits, the split modes only pad it: ".." keeps its place with an empty extension
// padded to 4. The last check shows that an unknown mode (7) lays out as mode 0.
TEST(NameField, EveryJustifyMode) {
  struct Case {
    const char* name;
    const char* mode0;
    const char* mode1;
    const char* mode2;
  } cases[] = {
      {"readme.txt", "readme.txt", "readme  .txt", "  readme.txt"},
      {"longfilename.txt", "longfil~.txt", "longfil~.txt", "longfil~.txt"},
      {"averyverylongname", "averyverylo~", "averyve~    ", "averyve~    "},
      {"a.verylongext", "a.ve~", "a       .ve~", "       a.ve~"},
      {"archive.tar.gz", "archive.~.gz", "archive~.gz ", "archive~.gz "},
      {"setup.config", "setup.config", "setup   .co~", "   setup.co~"},
      {"install.config", "install.co~", "install .co~", " install.co~"},
      {".bashrc", ".bashrc", ".bashrc     ", " .bashrc    "},
      {"..", "..", "..          ", "      ..    "},
  };
  for (const Case& c : cases) {
    FileRecord rec = Rec(c.name);
    EXPECT_EQ(NameField(rec, 0), c.mode0) << c.name;
    EXPECT_EQ(NameField(rec, 1), c.mode1) << c.name;
    EXPECT_EQ(NameField(rec, 2), c.mode2) << c.name;
  }
  EXPECT_EQ(NameField(Rec("readme.txt"), 7), "readme.txt");
}

// The kilobyte form rounds down: 1023 bytes give 0K, and 123456789 / 1024 = 120563.27 gives
// "120,563K". Sizes too wide for the field move to the next unit. For example, 1024000000 bytes
// make 1,000,000 K, and in grouped form that is too wide, so it shows as 1000000 / 1024 = 976M.
TEST(SizeField, KilobytesBytesLargeSizesAndDirectories) {
  Formats f = TestFormats();
  struct Case {
    int64_t size;
    bool dir;
    const char* kb;
    const char* bytes;
  } cases[] = {
      {1023, false, "      0K", "    1023"},
      {1024, false, "      1K", "    1024"},
      {0, false, "      0K", "       0"},
      {1024 * 1000, false, "  1,000K", " 1024000"},
      {123456789, false, "120,563K", "123456789"},
      {1023998999, false, "999,999K", " 999999K"},
      {1024000000, false, "    976M", "1000000K"},
      {int64_t(5) << 30, false, "  5,120M", "5242880K"},
      {int64_t(10) << 30, false, " 10,240M", "10485760K"},
      {4096, true, "  <DIR> ", "  <DIR> "},
  };
  for (const Case& c : cases) {
    FileRecord rec = Rec("f", c.size, c.dir);
    EXPECT_EQ(SizeField(rec, false, f), c.kb) << c.size;
    EXPECT_EQ(SizeField(rec, true, f), c.bytes) << c.size;
  }
}

TEST(RowText, FillsTheTemplateInEveryLayout) {
  Formats f = TestFormats();
  FileRecord rec = Rec("readme.txt", 1023);
  rec.AssignDesc("Read me first");
  // The "|" after the description marks the row's end, so the blanks that pad the description to
  // 16 are checked too.
  const char kTemplate[] = "%-12s %s %s %s %-16s|";
  struct Case {
    int justify;
    bool full_size;
    const char* row;
  } cases[] = {
      {0, false, "readme.txt         0K 24-03-05 14:07 Read me first   |"},
      {1, false, "readme  .txt       0K 24-03-05 14:07 Read me first   |"},
      {2, false, "  readme.txt       0K 24-03-05 14:07 Read me first   |"},
      {0, true, "readme.txt       1023 24-03-05 14:07 Read me first   |"},
      {1, true, "readme  .txt     1023 24-03-05 14:07 Read me first   |"},
      {2, true, "  readme.txt     1023 24-03-05 14:07 Read me first   |"},
  };
  for (const Case& c : cases) {
    ListSettings settings;
    settings.JustifyMode = c.justify;
    settings.FullSize = c.full_size;
    EXPECT_EQ(RowText(rec, 1, 200, settings, f, kTemplate), c.row)
        << c.justify << " " << c.full_size;
  }
}

TEST(RowText, DescriptionSlice) {
  Formats f = TestFormats();
  FileRecord rec = Rec("a", 1);
  // The cases expect the four "%0s" fields to add nothing, so each row is the slice alone.
  rec.AssignDesc("Read me first");  // 13 characters
  struct Case {
    int start;
    int count;
    const char* slice;
  } cases[] = {
      {1, 200, "Read me first"}, {6, 2, "me"}, {13, 5, "t"}, {14, 5, ""},
      {300, 5, ""},          {1, 0, ""},   {3, -1, ""}, {0, 4, "Read"},
  };
  // The cases cover a start just past the end (14), far past it (300), a zero or negative count,
  // and start 0 read as 1.
  for (const Case& c : cases)
    EXPECT_EQ(RowText(rec, c.start, c.count, ListSettings(), f, "%0s%0s%0s%0s%s"), c.slice)
        << c.start << " " << c.count;
  // The slice is the fifth text of the template.
  EXPECT_EQ(RowText(rec, 6, 2, ListSettings(), f, "%s|%s|%s|%s|%s"),
            "a|      0K|24-03-05|14:07|me");
}

// Without a cut, the row would be 40 + 1 + 1 + 8 + 1 + 8 + 1 + 5 + 1 + 200 = 266 characters, so it
// shows that RowText stops at 255.
TEST(RowText, CutTo255) {
  Formats f = TestFormats();
  FileRecord rec = Rec("a", 1);
  rec.AssignDesc(std::string(200, 'd'));
  std::string row =
      RowText(rec, 1, 200, ListSettings(), f, std::string(40, '-') + "%s %s %s %s %s");
  EXPECT_EQ(row.size(), 255u);
  // The name here fills "%s" with no width, so "a" is followed at once by the blank and the
  // 8-character size.
  EXPECT_EQ(row.substr(40, 12), "a       0K 2");
}

// Space and "~" count as printable. A tab, DEL, a control byte or any byte above 127 makes the row
// fail the test.
TEST(ShowsItsBytes, OnlyPrintableAsciiNamesAndDescriptions) {
  struct Case {
    const char* name;
    const char* desc;
    bool plain;
  } cases[] = {
      {"readme.txt", "Read me first", true},
      {"readme.txt", "", true},
      {"a b~.t_t", " !\"#}~", true},
      {"café.txt", "Read me", false},
      {"readme.txé", "Read me", false},
      {"readme.txt", "Crème", false},
      {"readme.txt", "\x82t\x9C", false},
      {"read\x01me.txt", "x", false},
      {"readme.txt", "tab\there", false},
      {"readme.txt", "del\x7F", false},
  };
  for (const Case& c : cases) {
    FileRecord rec = Rec(c.name);
    rec.AssignDesc(c.desc);
    EXPECT_EQ(ShowsItsBytes(rec), c.plain) << c.name << " " << c.desc;
  }
}

// A plain row comes out the same whether its bytes fill the template or
// its characters are laid out in cells: both forms give the literal row.
TEST(RowCells, PlainRowsMatchTheTemplateLayout) {
  Formats f = TestFormats();
  const std::string desc = "0123456789abcdefghijklmnopqrstuvwxyz";  // 36
  struct Case {
    const char* name;
    int justify;
    bool full_size;
    int start;  // 1-based window start
    const char* row;
  } cases[] = {
      {"readme.txt", 0, false, 1, "readme.txt         0K 24-03-05 14:07 0123456789abcdef"},
      {"readme.txt", 1, true, 17, "readme  .txt     1023 24-03-05 14:07 ghijklmnopqrstuv"},
      {"readme.txt", 2, false, 33, "  readme.txt       0K 24-03-05 14:07 wxyz            "},
      {"longfilename.text", 0, false, 49, "longfil~.te~       0K 24-03-05 14:07                 "},
      {"longfilename.text", 1, false, 1, "longfil~.te~       0K 24-03-05 14:07 0123456789abcdef"},
      {"a.b", 2, true, 2, "       a.b       1023 24-03-05 14:07 123456789abcdefg"},
  };
  // Start 17 means cell 16, which gives "ghijklmnopqrstuv". Start 49 lies past the 36 characters,
  // so the window is all blanks.
  for (const Case& c : cases) {
    FileRecord rec = Rec(c.name, 1023);
    rec.AssignDesc(desc);
    ASSERT_TRUE(ShowsItsBytes(rec));
    ListSettings settings;
    settings.JustifyMode = c.justify;
    settings.FullSize = c.full_size;
    EXPECT_EQ(RowText(rec, c.start, 16, settings, f, "%-12s %s %s %s %-16s"), c.row)
        << c.name << " " << c.start;
    // Plain ASCII decodes the same in CP437. start - 1 turns the 1-based column into RowCells'
    // 0-based cell.
    const std::u32string cells =
        RowCells(rec, DecodeText(desc, TextEncoding::kCp437, CodePage::Cp437()), size_t(c.start - 1), 16,
                 settings, f, CodePage::Cp437());
    EXPECT_EQ(ToDisplayUtf8(cells), c.row) << c.name << " " << c.start;
  }
}

}  // namespace
}  // namespace kestra
