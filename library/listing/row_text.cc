/*
 * Builds the text of one record's row in the list in two forms. RowText fills a printf-like
 * template with the name column, size, date, time and a slice of the description, all as bytes.
 * RowCells lays out the same columns as characters measured in display cells, so that wide
 * characters and marks that take no cell stay aligned. ShowsItsBytes tells when the two forms
 * agree byte for byte, which is when the byte form is enough. Both forms share the column
 * constants and the NameField/NameCells layout rules: 8 + 4 cells for the split name, 12 for the
 * whole name.
 */
#include "library/listing/row_text.h"

#include <algorithm>

#include "library/listing/format_str.h"
#include "library/listing/formats.h"
#include "library/text/cell_text.h"
#include "library/text/char_width.h"
#include "library/text/text_codec.h"
#include "library/text/text_helpers.h"

namespace kestra {

namespace {

// Width of the whole name column. In modes 1 and 2 it is exactly the name part plus the extension
// part (8 + 4).
const size_t kNameColumn = 12;
const size_t kNamePartColumn = 8;
const size_t kExtColumn = 4;
// Sizes stand right-aligned in 8 columns; a text of 9 still fits the
// column, and a size too large for that moves to the next unit.
const int kSizeWidth = 8;
const size_t kSizeField = 9;
const size_t kDateField = 8;
const size_t kTimeField = 6;

// Takes count characters from 1-based position start. A start of 0 or below reads as 1, so (0, 4)
// gives "Read". substr clamps the count at the end, so start 13 of a 13-character text gives just
// its last character.
std::string DescriptionSlice(std::string_view desc, int start, int count) {
  if (count <= 0) return std::string();
  size_t from = start < 1 ? 0 : size_t(start) - 1;
  if (from >= desc.size()) return std::string();
  return std::string(desc.substr(from, size_t(count)));
}

}  // namespace

// Gives the first width - 1 characters and "~", so the result is never longer than width. For
// example, ("longfilename", 8) gives "longfil~".
std::string ShortenWithTilde(std::string_view text, size_t width) {
  if (text.size() <= width) return std::string(text);
  // Without this check, width - 1 would wrap around as a size_t.
  if (width == 0) return std::string();
  std::string shown(text.substr(0, width - 1));
  shown.push_back('~');
  return shown;
}

// After shortening, modes 1 and 2 give exactly 12 characters. In mode 0, with a 10-character name
// part and a 3-character extension, the extension stays and the name is cut to 12 - 3 = 9 (its
// first 8 and "~").
std::string NameField(const FileRecord& rec, int justify_mode) {
  if (justify_mode == 1 || justify_mode == 2) {
    std::string name = ShortenWithTilde(rec.Name, kNamePartColumn);
    std::string ext = ShortenWithTilde(rec.Ext, kExtColumn);
    return FormatStr(justify_mode == 1 ? "%-8s%-4s" : "%8s%-4s", {name, ext});
  }
  if (rec.Name.size() + rec.Ext.size() <= kNameColumn) return rec.Name + rec.Ext;
  std::string ext = ShortenWithTilde(rec.Ext, kExtColumn);
  return ShortenWithTilde(rec.Name, kNameColumn - ext.size()) + ext;
}

std::string SizeField(const FileRecord& rec, bool full_size,
                      const Formats& formats) {
  std::string field;
  if (rec.IsDir) {
    field = "  <DIR> ";
  } else if (full_size) {
    field = formats.FormatSize(rec.Size, kSizeWidth, kSizeField, SizeDigits::kPlain);
  } else {
    // Only the kilobyte form clamps a negative size to 0. The full_size form passes the size as it
    // stands.
    int64_t size = rec.Size < 0 ? 0 : rec.Size;
    field = formats.FormatSize(size, kSizeWidth, kSizeField, SizeDigits::kGrouped,
                               true);
  }
  // The final cut to 9 is the hard limit, whatever FormatSize returns.
  return CutTo(field, kSizeField);
}

// The template receives its five texts in this fixed order: name, size, date, time and description
// slice.
std::string RowText(const FileRecord& rec, int start, int count,
                    const ListSettings& settings, const Formats& formats,
                    std::string_view row_template) {
  std::string name = NameField(rec, settings.JustifyMode);
  std::string size = SizeField(rec, settings.FullSize, formats);
  std::string date = CutTo(formats.FormatDate(rec.Time), kDateField);
  std::string time = CutTo(formats.FormatTime(rec.Time), kTimeField);
  std::string slice = DescriptionSlice(rec.GetDesc(), start, count);
  return FormatStr(row_template, {name, size, date, time, slice});
}

bool ShowsItsBytes(const FileRecord& rec) {
  return IsPrintableAscii(rec.Name) && IsPrintableAscii(rec.Ext) &&
         IsPrintableAscii(rec.GetDesc());
}

// Example: a 3-character text with every character one cell wide, at column 6, has before = 5 > 3,
// so the result is 3 + (5 - 3) = 5 cells.
size_t CellOffset(std::u32string_view text, int column) {
  if (column <= 1) return 0;
  const size_t before = size_t(column - 1);
  if (before > text.size()) return CellWidth(text) + (before - text.size());
  return CellWidth(text.substr(0, before));
}

namespace {

// A text of plain bytes (printable ASCII, or a CP437 text) as characters.
std::u32string Cp437Chars(std::string_view bytes) {
  return DecodeText(bytes, TextEncoding::kCp437, CodePage::Cp437());
}

// A name column part shown in cells cells, the blanks on align's side.
std::u32string PaddedPart(std::u32string_view part, size_t cells, Align align) {
  // Shortening first means the padding never meets a part wider than its column.
  return PadToCells(ShortenToCells(part, cells), cells, align);
}

}  // namespace

// Follows NameField's rules, but counts widths in cells, not bytes. A wide character counts 2
// toward the 12-cell total.
std::u32string NameCells(const FileRecord& rec, int justify_mode,
                         const CodePage& name_page) {
  // Name and extension are decoded alike: the encoding is the whole name's.
  const TextEncoding encoding = IsPrintableAscii(rec.Name) && IsPrintableAscii(rec.Ext)
                                    ? TextEncoding::kCp437
                                    : NameEncoding(rec.Name + rec.Ext);
  const std::u32string name = DecodeText(rec.Name, encoding, name_page);
  const std::u32string ext = DecodeText(rec.Ext, encoding, name_page);
  if (justify_mode == 1 || justify_mode == 2) {
    return PaddedPart(name, kNamePartColumn, justify_mode == 1 ? Align::kLeft : Align::kRight) +
           PaddedPart(ext, kExtColumn, Align::kLeft);
  }
  if (CellWidth(name) + CellWidth(ext) <= kNameColumn) return name + ext;
  const std::u32string shown_ext = ShortenToCells(ext, kExtColumn);
  const size_t ext_cells = CellWidth(shown_ext);
  // The guard keeps the subtraction from wrapping if the shortened extension ever took all 12
  // cells.
  return ShortenToCells(name, kNameColumn > ext_cells ? kNameColumn - ext_cells : 0) +
         shown_ext;
}

// at counts the cells used before the current character. A character lying wholly in [first, end)
// is kept. One that straddles an edge adds a blank for each of its cells inside the window.
// Example: first 0, width 2, with "A" then a 2-cell character: "A" fills cell 0, and the wide
// character overlaps cells 1–2, so it gives one blank, and the result is "A ".
std::u32string WindowCells(std::u32string_view desc, size_t first, size_t width) {
  std::u32string out;
  const size_t end = first + width;
  size_t at = 0;  // the cell the next character starts in
  for (char32_t c : desc) {
    // Stops once the next character would start at or past the window's end.
    if (at >= end) break;
    const size_t w = size_t(CharWidth(c));
    if (w == 0) {
      // A mark shows with the character it follows, when that one shows.
      if (at > first && !out.empty() && out.back() != U' ') out.push_back(c);
    } else if (at >= first && at + w <= end) {
      out.push_back(c);
    } else if (at + w > first) {
      // Cut by an edge: its cells inside the window stay blank.
      const size_t from = std::max(at, first);
      const size_t to = std::min(at + w, end);
      out.append(to - from, U' ');
    }
    // A zero-width mark leaves at unchanged.
    at += w;
  }
  // Padding keeps the window exactly width cells wide when the description ends early.
  return PadToCells(out, width);
}

// Mirrors the template "%-12s %s %s %s %-Ns": the name is padded to 12 cells and one blank
// separates the fields. The size, date and time are byte texts from Formats, turned into
// characters through CP437.
std::u32string RowCells(const FileRecord& rec, std::u32string_view desc,
                        size_t first, size_t width, const ListSettings& settings,
                        const Formats& formats, const CodePage& name_page) {
  const size_t kMostCells = 255;
  std::u32string row = PadToCells(NameCells(rec, settings.JustifyMode, name_page), kNameColumn);
  row += U' ';
  row += Cp437Chars(SizeField(rec, settings.FullSize, formats));
  row += U' ';
  row += Cp437Chars(CutTo(formats.FormatDate(rec.Time), kDateField));
  row += U' ';
  row += Cp437Chars(CutTo(formats.FormatTime(rec.Time), kTimeField));
  row += U' ';
  row += WindowCells(desc, first, width);
  return CutToCells(row, kMostCells);
}

}  // namespace kestra
