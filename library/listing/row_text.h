// The text of one record's row in the editor's list.
#ifndef KESTRA_LIBRARY_ROW_TEXT_H_
#define KESTRA_LIBRARY_ROW_TEXT_H_

#include <string>
#include <string_view>

#include "library/descriptions/file_record.h"
#include "library/settings/list_settings.h"

namespace kestra {

class Formats;

/// text as it shows in a column of width characters: whole when it fits,
/// else its first width - 1 characters followed by "~".
std::string ShortenWithTilde(std::string_view text, size_t width);

/// The name column by justify mode, at most 12 characters:
///   0: name and extension together ("readme.txt"). When they need more
///      than 12 columns the extension is shown in at most 4 and the name
///      in the rest ("averyve~.txt", "install.co~").
///   1: name left-aligned in 8 columns, extension left-aligned in 4
///      ("readme  .txt").
///   2: name right-aligned in 8 columns, extension left-aligned in 4
///      ("  readme.txt").
/// In modes 1 and 2 a name over 8 or an extension over 4 characters is
/// shortened to its column ("longfil~.txt"). Any other mode shows as 0.
std::string NameField(const FileRecord& rec, int justify_mode);

/// The size column, at most 9 characters: "  <DIR> " for a directory; with
/// full_size the size in bytes right-aligned in 8; otherwise the whole
/// kilobytes grouped in threes, right-aligned in 7, and "K".
std::string SizeField(const FileRecord& rec, bool full_size,
                      const Formats& formats);

/// The row of rec: row_template filled with the name column, the size
/// column, the date (at most 8 characters), the time (at most 6) and at
/// most count characters of the description from position start (1-based;
/// empty when start lies beyond its end), cut to 255 characters.
std::string RowText(const FileRecord& rec, int start, int count,
                    const ListSettings& settings, const Formats& formats,
                    std::string_view row_template);

/// Whether the row of rec shows its bytes as they stand: its name,
/// extension and description are printable ASCII, so each byte is one
/// character of one cell in every encoding, and RowText with the template
/// "%-12s %s %s %s %-Ns" gives, byte for byte, the row RowCells gives with
/// a window of N cells from cell start - 1. The common case, which then
/// needs no decoding.
bool ShowsItsBytes(const FileRecord& rec);

/// The cells that come before 1-based column of text: the widths of the
/// characters before it, and one cell for each position past the end.
size_t CellOffset(std::u32string_view text, int column);

/// The name column as NameField lays it out, by cells: the name decoded
/// by its encoding on disk (UTF-8 when valid, else name_page), wide
/// characters counted as two cells, shortened with "~" by cells.
std::u32string NameCells(const FileRecord& rec, int justify_mode,
                         const CodePage& name_page);

/// The description's window of width cells from cell first (0-based),
/// padded with blanks: the characters that lie whole in it; a wide
/// character cut by either edge shows as blanks.
std::u32string WindowCells(std::u32string_view desc, size_t first, size_t width);

/// The row of rec as characters, laid out in cells as RowText lays it out
/// in characters with the template "%-12s %s %s %s %-Ns": the name column
/// of 12 cells, the size, date and time, and the description's window of
/// width cells from cell first; at most 255 cells. A name that is not
/// UTF-8 is read in name_page.
std::u32string RowCells(const FileRecord& rec, std::u32string_view desc,
                        size_t first, size_t width, const ListSettings& settings,
                        const Formats& formats, const CodePage& name_page);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_ROW_TEXT_H_
