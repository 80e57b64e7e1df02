#include "finder/listing.h"

#include <gtest/gtest.h>

#include "finder/output.h"
#include "library/file_record.h"
#include "library/formats.h"
#include "testing/pinned_formats.h"

namespace kestra {
namespace {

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
  EXPECT_FALSE(ComputeColumnWidths(f, std::nullopt, false, 80).DescWidth);
  EXPECT_EQ(16, *ComputeColumnWidths(f, 60, false, 80).DescWidth);
  // Out of range margins are limited: never below 0, never past 254.
  EXPECT_EQ(0, *ComputeColumnWidths(f, 10, false, 80).DescWidth);
  EXPECT_EQ(0, *ComputeColumnWidths(f, std::nullopt, true, 20).DescWidth);
  EXPECT_EQ(254 - 44, *ComputeColumnWidths(f, 255, false, 80).DescWidth);
  EXPECT_EQ("%-8s%4s  %10s %8s %5s %4s %-33s",
            ComposeListLine(ComputeColumnWidths(f, std::nullopt, true, 80)));
  EXPECT_EQ("%-8s%4s  %10s %8s %5s %4s %-s",
            ComposeListLine(ComputeColumnWidths(f, std::nullopt, false, 80)));
}

TEST(ListingTest, EntryLinesHeadingAndCounts) {
  Formats f = PinnedFormats();
  std::string text;
  Output out(&text, false, Charset::kBytes);
  Listing listing(&out, &f, ComputeColumnWidths(f, 77, false, 80), false);
  FileRecord dir = File("sub", "", 0, "", 0x10);
  dir.IsDir = true;
  listing.ListEntry(dir, "/tmp/x");
  listing.ListEntry(File("readme", ".c", 12345, "A description", 0x03), "/tmp/x");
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
  EXPECT_EQ(2u, listing.EntryCount);
  EXPECT_EQ(12345, listing.ByteTotal);
}

TEST(ListingTest, ShortensNamesAndMovesLargeSizesToAUnit) {
  Formats f = PinnedFormats();
  std::string text;
  Output out(&text, false, Charset::kBytes);
  Listing listing(&out, &f, ComputeColumnWidths(f, 50, false, 80), false);
  // 10 GiB does not fit the ten columns in bytes or in K.
  listing.ListEntry(File("averylongname", ".html", int64_t(10) << 30,
                         "cut at the margin here"),
                    "");
  out.Flush();
  EXPECT_EQ("\n/\naverylo~.ht~     10'240M  5.03.24 14:07 .... cut at",
            text.substr(0, text.size() - 1));
  EXPECT_EQ(int64_t(10) << 30, listing.ByteTotal);
}

TEST(ListingTest, BareLinesNeitherHeadNorCount) {
  Formats f = PinnedFormats();
  std::string text;
  Output out(&text, false, Charset::kBytes);
  Listing listing(&out, &f, ComputeColumnWidths(f, std::nullopt, false, 80), true);
  listing.ListEntry(File("a", ".txt", 5), "/d");
  listing.ListEntry(File("b", "", 5), "");
  out.Flush();
  EXPECT_EQ("/d/a.txt\n/b\n", text);
  EXPECT_EQ(0u, listing.EntryCount);
}

TEST(ListingTest, TotalsSingularPluralWideCountsAndLargeTotals) {
  Formats f = PinnedFormats();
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
  for (const Case& c : cases) {
    std::string text;
    Output out(&text, false, Charset::kBytes);
    Listing listing(&out, &f, ComputeColumnWidths(f, std::nullopt, false, 80),
                    false);
    listing.DirEntryCount = listing.EntryCount = c.count;
    listing.DirByteTotal = listing.ByteTotal = c.bytes;
    listing.PrintDirTotal();
    listing.PrintTotals();
    out.Flush();
    EXPECT_EQ(std::string(c.dir_total) + "\n" + std::string(48, '-') + "\n" +
                  c.run_total + "\n",
              text);
  }
  std::string text;
  Output out(&text, false, Charset::kBytes);
  Listing listing(&out, &f, ComputeColumnWidths(f, std::nullopt, false, 80), false);
  listing.PrintTotals();
  out.Flush();
  EXPECT_EQ(std::string(48, '-') + "\nno files found.\n", text);
}

}  // namespace
}  // namespace kestra
