// Texts laid out in terminal cells: width, cutting, padding and the "~"
// that marks a shortened name.
//
// Two forms of each operation: on decoded characters (std::u32string, see
// text_codec.h), and on a text's bytes with its encoding, giving the UTF-8
// the terminal shows. The byte forms take printable ASCII (20h-7Eh) as it
// stands, one byte to a cell, without decoding it (a cut looks only at the
// bytes it keeps and the one after them): on such texts they give exactly
// what the byte-based ShortenWithTilde and CutTo give.
#ifndef KESTRA_LIBRARY_TEXT_CELL_TEXT_H_
#define KESTRA_LIBRARY_TEXT_CELL_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "library/text/text_codec.h"

namespace kestra {

/// Which side of a padded text its blanks go on (kLeft: the text is
/// left-aligned, the blanks follow it).
enum class Align { kLeft, kRight };

/// Whether every byte of bytes is printable ASCII (20h-7Eh): such a text
/// shows as its own bytes, one cell each.
bool IsPrintableAscii(std::string_view bytes);

/// The cells text takes (CharWidth of each character).
size_t CellWidth(std::u32string_view text);

/// The first characters of text that fit in cells, never cutting a
/// character: the marks of zero width that follow the last character kept
/// stay with it, and a wide character that would straddle the end is
/// replaced by a blank. A text that fits comes back whole.
std::u32string CutToCells(std::u32string_view text, size_t cells);

/// text cut to cells, then filled with blanks to exactly cells cells, on
/// the side align names.
std::u32string PadToCells(std::u32string_view text, size_t cells,
                          Align align = Align::kLeft);

/// text as a name or extension shows in a column of cells cells: whole
/// when it fits; otherwise the longest run of its first characters that
/// fits in cells - 1, then "~", then blanks to the column's width
/// (日本語テキスト in 8 cells gives "日本語~ "). A column of 0 cells shows
/// nothing.
std::u32string ShortenToCells(std::u32string_view text, size_t cells);

/// A name's bytes (decoded by DecodeName with page) shortened by
/// ShortenToCells, as UTF-8 for the terminal.
std::string ShowName(std::string_view name, const CodePage& page, size_t cells);

/// A name's bytes as it shows in a column of cells cells, filled to the
/// column's width: ShowName's text, then blanks on the side align names
/// (kRight puts them before the name).
std::string ShowNameField(std::string_view name, const CodePage& page,
                          size_t cells, Align align = Align::kLeft);

/// A text's bytes in encoding (page for kCp437) cut by CutToCells (no
/// mark), as UTF-8 for the terminal.
std::string ShowText(std::string_view bytes, TextEncoding encoding,
                     const CodePage& page, size_t cells);

/// A text's bytes in encoding (page for kCp437) padded by PadToCells, as
/// UTF-8 for the terminal.
std::string ShowPadded(std::string_view bytes, TextEncoding encoding,
                       const CodePage& page, size_t cells,
                       Align align = Align::kLeft);

/// One screen cell of a text being written: a character and the marks
/// joined to it (at most kMostMarks; further marks are dropped), each as
/// DisplayChar shows it, and the cells the character takes.
struct ScreenCell {
  static constexpr int kMostMarks = 4;
  char32_t shown[kMostMarks + 1];
  int count;  ///< characters in shown
  int width;  ///< 1 or 2
};

/// Takes the next screen cell of text from position *i on and moves *i past
/// it, for a cursor with columnsLeft columns left on its row (itself
/// included). Marks with no character before them are passed over, and a
/// wide character with one column left shows as a blank of width 1. False
/// when the text holds no further character.
bool NextScreenCell(std::u32string_view text, size_t* i, int columnsLeft,
                    ScreenCell* cell);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_TEXT_CELL_TEXT_H_
