/*
 * Tests the cell text functions against fixed expectations. It covers the printable ASCII check at
 * every position, cell widths, and cuts, padding and tilde shortening on decoded characters. It
 * also covers their byte forms on ASCII, UTF-8 and CP437 input, and the cells NextScreenCell
 * yields. Several tests sweep every column width so each straddle case is met. One compares the
 * byte forms on ASCII names with the byte-based ShortenWithTilde and CutTo.
 */
#include "library/text/cell_text.h"

#include <gtest/gtest.h>

#include <string>

#include "library/listing/row_text.h"
#include "library/text/text_helpers.h"

namespace kestra {
namespace {

TEST(CellText, PrintableAsciiAtEveryPlace) {
  // Each byte that is no printable ASCII, at each place of a text longer
  // than the eight-byte steps.
  const std::string plain = "abcdefghijklmnopq";
  EXPECT_TRUE(IsPrintableAscii(plain));
  EXPECT_TRUE(IsPrintableAscii(""));
  // Bytes 20h and 7Eh, the ends of the range, over 18 bytes: two eight-byte words and a two-byte
  // tail.
  EXPECT_TRUE(IsPrintableAscii(" ~ ~ ~ ~ ~ ~ ~ ~ ~"));
  // plain has 17 bytes, so places 0 to 15 test the word checks and place 16 the byte loop. 1Fh and
  // 7Fh sit just outside the range; 80h and above have the top bit set.
  for (char bad : {'\x00', '\x01', '\x09', '\x1F', '\x7F', '\x80', '\xC3', '\xFF'})
    for (size_t i = 0; i < plain.size(); ++i) {
      std::string text = plain;
      text[i] = bad;
      EXPECT_FALSE(IsPrintableAscii(text)) << int(bad) << " at " << i;
    }
}

TEST(CellText, WidthOfTexts) {
  EXPECT_EQ(CellWidth(U""), 0u);
  EXPECT_EQ(CellWidth(U"readme.txt"), 10u);
  EXPECT_EQ(CellWidth(U"café"), 4u);
  EXPECT_EQ(CellWidth(U"cafe\u0301"), 4u);
  EXPECT_EQ(CellWidth(U"日本語テキスト"), 14u);
  // 1 + 2 + 1: the emoji is wide.
  EXPECT_EQ(CellWidth(U"a😀b"), 4u);
}

TEST(CellText, CutsAtEveryPositionAroundAWideCharacter) {
  // "ab日cd" takes 6 cells; 日 stands in cells 3 and 4.
  const std::u32string text = U"ab日cd";
  // At 3 cells, a and b take 2 and 日 would reach 4, so it straddles and a blank takes its place;
  // past 6 cells the text comes back whole.
  const std::u32string expected[] = {
      U"", U"a", U"ab", U"ab ", U"ab日", U"ab日c", U"ab日cd", U"ab日cd",
  };
  for (size_t cells = 0; cells < std::size(expected); ++cells)
    EXPECT_EQ(CutToCells(text, cells), expected[cells]) << cells;
}

TEST(CellText, CutsKeepMarksWithTheirCharacter) {
  struct Case {
    std::u32string text;
    size_t cells;
    std::u32string cut;
  } cases[] = {
      {U"e\u0301x", 0, U""},
      {U"e\u0301x", 1, U"e\u0301"},
      {U"e\u0301\u0302x", 1, U"e\u0301\u0302"},
      {U"\u0301ab", 0, U"\u0301"},
      // A mark after a wide character that straddles goes with it.
      {U"a日\u0301b", 2, U"a "},
      {U"a日\u0301b", 3, U"a日\u0301"},
      {U"日日", 1, U" "},
      {U"日日", 3, U"日 "},
  };
  // Marks of width 0 still fit once the cut is full: at 0 cells the leading mark is kept, and at 1
  // cell e keeps both its marks while x is left out.
  for (const Case& c : cases)
    EXPECT_EQ(CutToCells(c.text, c.cells), c.cut) << c.cells;
}

TEST(CellText, PadsToExactlyTheCells) {
  struct Case {
    std::u32string text;
    size_t cells;
    Align align;
    std::u32string padded;
  } cases[] = {
      {U"abc", 5, Align::kLeft, U"abc  "},
      {U"abc", 5, Align::kRight, U"  abc"},
      {U"abc", 2, Align::kLeft, U"ab"},
      {U"日本", 5, Align::kLeft, U"日本 "},
      {U"日本", 5, Align::kRight, U" 日本"},
      {U"日本", 3, Align::kLeft, U"日 "},
      {U"日本", 3, Align::kRight, U"日 "},
      {U"", 2, Align::kLeft, U"  "},
      {U"abc", 0, Align::kLeft, U""},
  };
  // At 3 cells 日本 cuts to 日 and a blank, already 3 cells wide, so no blank is added and both
  // alignments agree.
  for (const Case& c : cases)
    EXPECT_EQ(PadToCells(c.text, c.cells, c.align), c.padded) << c.cells;
}

TEST(CellText, TildeMarksANameThatDoesNotFit) {
  // 14 cells of wide characters, in every column width.
  const std::u32string name = U"日本語テキスト";
  // At 3 cells, CutPoint on 2 keeps 日, then the tilde and 3 - 1 - 2 = 0 blanks. At 2 cells nothing
  // fits in 1, giving the tilde and one blank. At 14 cells the name fits whole.
  const std::u32string expected[] = {
      U"",          U"~",          U"~ ",          U"日~",
      U"日~ ",      U"日本~",      U"日本~ ",      U"日本語~",
      U"日本語~ ",  U"日本語テ~",  U"日本語テ~ ",  U"日本語テキ~",
      U"日本語テキ~ ", U"日本語テキス~", U"日本語テキスト", U"日本語テキスト",
  };
  for (size_t cells = 0; cells < std::size(expected); ++cells)
    EXPECT_EQ(ShortenToCells(name, cells), expected[cells]) << cells;
}

TEST(CellText, TildeAroundAWideCharacterInMixedText) {
  // "ab日cd" in columns of 3 to 6 cells.
  EXPECT_EQ(ShortenToCells(U"ab日cd", 3), U"ab~");
  EXPECT_EQ(ShortenToCells(U"ab日cd", 4), U"ab~ ");
  EXPECT_EQ(ShortenToCells(U"ab日cd", 5), U"ab日~");
  EXPECT_EQ(ShortenToCells(U"ab日cd", 6), U"ab日cd");
  // Width 8 exceeds 5; in 4 cells c, a, f and e fit and the mark of width 0 fits with them, so it
  // is kept before the tilde.
  EXPECT_EQ(ShortenToCells(U"cafe\u0301s.txt", 5), U"cafe\u0301~");
}

TEST(CellText, ShownNamesInBytes) {
  struct Case {
    std::string name;
    size_t cells;
    std::string shown;
  } cases[] = {
      {"readme", 8, "readme"},
      {"longfilename", 8, "longfil~"},
      {".txt", 4, ".txt"},
      {".html", 4, ".ht~"},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x86\xE3\x82\xAD"
       "\xE3\x82\xB9\xE3\x83\x88", 8, "日本語~ "},
      {"\xC3\x9C" "bersicht 2024", 8, "Übersic~"},
      {"\x9A" "bersicht 2024", 8, "Übersic~"},   // the same name in CP437
      {"caf\xC3\xA9", 8, "café"},
      {"a\x01" "b", 8, "a☺b"},
      {"tab\there", 8, "tab○here"},
      {"\xFF\xFE", 1, "~"},
  };
  // Printable ASCII names take the byte path: the first cells bytes, with the last one made a
  // tilde, as longfilename gives longfil~. Other names are decoded by DecodeName and shortened by
  // ShortenToCells. A name wider than 1 cell in a column of 1 keeps nothing but the tilde.
  for (const Case& c : cases) EXPECT_EQ(ShowName(c.name, CodePage::Cp437(), c.cells), c.shown) << c.name;
}

TEST(CellText, NameFieldsFillTheirColumnOnEitherSide) {
  struct Case {
    std::string name;
    size_t cells;
    Align align;
    std::string shown;
  } cases[] = {
      {"readme", 8, Align::kLeft, "readme  "},
      {".c", 4, Align::kRight, "  .c"},
      {"", 4, Align::kRight, "    "},
      {"longfilename", 8, Align::kLeft, "longfil~"},
      {".html", 4, Align::kRight, ".ht~"},
      {"caf\xC3\xA9", 8, Align::kLeft, "café    "},
      {".\xC3\xA9", 4, Align::kRight, "  .é"},
      {"cafe\xCC\x81", 8, Align::kLeft, "cafe\xCC\x81    "},
      // 日本 needs four cells: a fifth is left after it, a third cut one
      // would straddle the "~".
      {"\xE6\x97\xA5\xE6\x9C\xAC", 5, Align::kLeft, "日本 "},
      {"\xE6\x97\xA5\xE6\x9C\xAC", 5, Align::kRight, " 日本"},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 5, Align::kLeft, "日本~"},
      {"a\xE6\x97\xA5\xE6\x9C\xAC", 4, Align::kLeft, "a日~"},
      {"ab\xE6\x97\xA5\xE6\x9C\xAC", 4, Align::kLeft, "ab~ "},
      {".\xE6\x97\xA5\xE6\x9C\xAC", 4, Align::kRight, ".日~"},
      // Not UTF-8: every byte by its glyph.
      {"caf\x82", 8, Align::kLeft, "café    "},
      {"\x9A" "bersicht", 8, Align::kLeft, "Übersic~"},
      {"a\x01", 4, Align::kRight, "  a☺"},
  };
  // Non-ASCII names are shortened and then padded. For ab followed by 日本 in 4 cells, the text is 6
  // wide and CutPoint on 3 keeps ab (2 cells). The tilde and 3 - 1 - 2 = 1 blank follow, so
  // padding adds none.
  for (const Case& c : cases)
    EXPECT_EQ(ShowNameField(c.name, CodePage::Cp437(), c.cells, c.align), c.shown) << c.name;
}

TEST(CellText, AsciiNamesShowAsTheByteCutShowsThem) {
  const std::string names[] = {"", "a", "readme", "longfilename", ".profile",
                               "averylongnamewithmore", "x y"};
  // Widths 0 to 23 take each name shorter than, equal to and longer than its column.
  for (const std::string& name : names)
    for (size_t cells = 0; cells < 24; ++cells) {
      EXPECT_EQ(ShowName(name, CodePage::Cp437(), cells), ShortenWithTilde(name, cells))
          << name << " " << cells;
      EXPECT_EQ(ShowText(name, TextEncoding::kCp437, CodePage::Cp437(), cells), CutTo(name, cells))
          << name << " " << cells;
    }
}

TEST(CellText, ShownTextsInBytes) {
  struct Case {
    std::string bytes;
    TextEncoding encoding;
    size_t cells;
    std::string shown;
  } cases[] = {
      {"plain description", TextEncoding::kCp437, 5, "plain"},
      {"Jahres\xC3\xBC" "bersicht", TextEncoding::kUtf8, 6, "Jahres"},
      {"Jahres\xC3\xBC" "bersicht", TextEncoding::kUtf8, 7, "Jahresü"},
      {"Fran\x87" "ais", TextEncoding::kCp437, 20, "Français"},
      // A UTF-8 text read as CP437 shows its bytes' glyphs.
      {"Jahres\xC3\xBC", TextEncoding::kCp437, 20, "Jahres├╝"},
      {"\xE6\x97\xA5\xE6\x9C\xAC", TextEncoding::kUtf8, 3, "日 "},
      {"ok\x04\xC2", TextEncoding::kCp437, 4, "ok♦┬"},
      // A mark right after the cut stays with the last character kept.
      {"abcdefgh\xCC\x81xyz", TextEncoding::kUtf8, 8, "abcdefgh\xCC\x81"},
      {"abcdefgh\x82xyz", TextEncoding::kCp437, 8, "abcdefgh"},
      {"abcdefgh\x01xyz", TextEncoding::kCp437, 8, "abcdefgh"},
      {"abc\x01", TextEncoding::kCp437, 8, "abc☺"},
  };
  // In the mark case the byte after the eighth is 80h or above, so that case is decoded and the
  // mark kept. The 01h case stays on the byte path, since only the kept bytes and the one after
  // them are checked.
  for (const Case& c : cases)
    EXPECT_EQ(ShowText(c.bytes, c.encoding, CodePage::Cp437(), c.cells), c.shown) << c.bytes;
}

TEST(CellText, ShownPaddedTexts) {
  EXPECT_EQ(ShowPadded("abc", TextEncoding::kCp437, CodePage::Cp437(), 6), "abc   ");
  EXPECT_EQ(ShowPadded("abc", TextEncoding::kCp437, CodePage::Cp437(), 6, Align::kRight), "   abc");
  EXPECT_EQ(ShowPadded("abcdef", TextEncoding::kCp437, CodePage::Cp437(), 4), "abcd");
  EXPECT_EQ(ShowPadded("caf\xC3\xA9", TextEncoding::kUtf8, CodePage::Cp437(), 6), "café  ");
  EXPECT_EQ(ShowPadded("\xE6\x97\xA5", TextEncoding::kUtf8, CodePage::Cp437(), 3, Align::kRight), " 日");
  // One cell for a wide character: it straddles and a blank takes its place.
  EXPECT_EQ(ShowPadded("\xE6\x97\xA5", TextEncoding::kUtf8, CodePage::Cp437(), 1), " ");
}

// The cells a text is written in, "|" between cells, for a cursor with
// columnsLeft columns left on its row at the start.
std::u32string CellsOf(std::u32string_view text, int columnsLeft) {
  std::u32string out;
  size_t i = 0;
  ScreenCell cell;
  while (NextScreenCell(text, &i, columnsLeft, &cell)) {
    if (!out.empty()) out += U'|';
    out.append(cell.shown, size_t(cell.count));
    if (cell.width == 2) out += U'+';
    // Each cell's width is taken off, so a later wide character sees the columns actually left.
    columnsLeft -= cell.width;
  }
  return out;
}

TEST(NextScreenCellTest, MarksJoinTheirCharacterAndWideCharactersNeedTwoColumns) {
  struct Case {
    const char* name;
    std::u32string text;
    int columnsLeft;
    std::u32string want;  // "+" after a cell of width 2
  };
  // With five marks, count reaches 5 after four are kept; the fifth is read past but not stored,
  // so the cell holds a and four marks.
  const Case cases[] = {
      {"plain", U"ab", 5, U"a|b"},
      {"a mark joins the character before it", U"e\u0301x", 5, U"e\u0301|x"},
      {"a leading mark is passed over", U"\u0301a", 5, U"a"},
      {"at most four marks", U"a\u0301\u0302\u0303\u0304\u0305", 5,
       U"a\u0301\u0302\u0303\u0304"},
      {"a wide character takes two", U"日a", 5, U"日+|a"},
      {"a wide character with one column left is a blank", U"a日", 2, U"a| "},
      {"control characters show as their glyphs", U"\u000D", 5, U"\u266A"},
      {"empty", U"", 5, U""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CellsOf(c.text, c.columnsLeft), c.want) << c.name;
}

}  // namespace
}  // namespace kestra
