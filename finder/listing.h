// What the finder prints about what it found: the entry lines with their
// directory headings, the bare lines, the directory totals and the run
// totals, with the counters behind them.
#ifndef KESTRA_FINDER_LISTING_H_
#define KESTRA_FINDER_LISTING_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "finder/output.h"
#include "library/descriptions/file_record.h"
#include "library/listing/formats.h"
#include "library/text/text_codec.h"

namespace kestra {

/// The widths of the date, time and description columns.
struct ColumnWidths {
  int DateWidth = 8;
  int TimeWidth = 5;
  std::optional<int> DescWidth;  ///< none: the whole description
};

/// The widths for the formats in force. The right margin is margin when
/// given, else screen_columns - 3 on the console, else none. A margin
/// outside 31 + DateWidth + TimeWidth to 254 is limited to that range, so
/// the description width never goes below 0 and no line passes 255.
ColumnWidths ComputeColumnWidths(const Formats& formats,
                                 std::optional<int> margin, bool console,
                                 int screen_columns);

/// The format text of an entry line for the given widths.
std::string ComposeListLine(const ColumnWidths& widths);

/// The part of ComposeListLine between the extension and the description:
/// the size, date, time and attribute fields with the blanks around them.
std::string ComposeMiddleFields(const ColumnWidths& widths);

/// The attribute letters of an attribute byte: "...." with r, h, s and a
/// in positions 1 to 4.
std::string AttributeLetters(uint8_t attr);

/// The listing of one run.
class Listing {
 public:
  /// Lines go to out; dates, times and numbers through formats.
  Listing(Output* out, const Formats* formats, const ColumnWidths& widths,
          bool bare);

  /// Lists one selected record of a directory, whose description is in
  /// desc_encoding: a bare line, or the heading when it is the directory's
  /// first line, then the entry line; counts it unless bare. directory is
  /// the directory's path with one "/" at its end ("/" for the root), as
  /// the heading shows it and as a bare line's path begins; it is made
  /// once for all the directory's entries.
  ///
  /// When the output shows characters, the entry line is laid out in
  /// cells: the name and extension by the rule for names, cut with "~" in
  /// their columns of 8 and 4 cells, and the description decoded by
  /// desc_encoding and cut at the margin, never inside a character; page
  /// is the code page of the list's texts and names that are not UTF-8.
  /// Otherwise every field is bytes, as stored. A bare line is the path's
  /// stored bytes when the output is redirected, so a script can open it.
  ///
  /// Inline, since a redirected bare listing, the longest output a run
  /// makes, writes every line through it.
  void ListEntry(const FileRecord& rec, std::string_view directory,
                 TextEncoding desc_encoding, const CodePage& page) {
    if (stored_lines_)
      out_->WriteStoredLine({directory, rec.Name, rec.Ext});
    else
      ListShownEntry(rec, directory, desc_encoding, page);
  }

  /// Clears the directory's counters.
  void StartDirectory() {
    DirEntryCount = 0;
    DirByteTotal = 0;
  }

  /// The directory's total line.
  void PrintDirTotal();
  /// The separator line and the totals of the run.
  void PrintTotals();

  /// Adds one listed entry of size bytes to all four counters.
  void Count(int64_t size);

  bool bare() const { return bare_; }
  const ColumnWidths& widths() const { return widths_; }
  const std::string& list_line() const { return list_line_; }

  uint64_t DirEntryCount = 0;  ///< entries listed in the current directory
  int64_t DirByteTotal = 0;    ///< their bytes
  uint64_t EntryCount = 0;     ///< entries listed in the run
  int64_t ByteTotal = 0;       ///< their bytes

 private:
  /// A size or byte total in a field of width, moved to a larger unit when
  /// its bytes do not fit.
  std::string SizeText(int64_t bytes, int width) const;
  /// ListEntry for a line the output shows: an entry line, or a bare
  /// line on the console.
  void ListShownEntry(const FileRecord& rec, std::string_view directory,
                      TextEncoding desc_encoding, const CodePage& page);
  /// Appends the entry line in cells to line_, as UTF-8 for the terminal.
  void AppendCellLine(const FileRecord& rec, std::string_view size,
                      std::string_view date, std::string_view time,
                      std::string_view attr, TextEncoding desc_encoding,
                      const CodePage& page);

  Output* out_;
  const Formats* formats_;
  ColumnWidths widths_;
  bool bare_;
  bool stored_lines_;  ///< bare lines to a file or pipe: the paths' bytes
  std::string list_line_;
  std::string middle_fields_;
  std::string line_;  ///< the line being built, kept for its room
  DateTimeTexts stamps_;  ///< the entries' date and time texts, made once a stamp
};

}  // namespace kestra

#endif  // KESTRA_FINDER_LISTING_H_
