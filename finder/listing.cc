#include "finder/listing.h"

#include <algorithm>

#include "finder/output.h"
#include "library/descriptions/file_record.h"
#include "library/listing/format_str.h"
#include "library/listing/formats.h"
#include "library/listing/row_text.h"
#include "library/text/cell_text.h"
#include "library/text/text_helpers.h"

namespace kestra {

namespace {

// The widest right margin: a line is the margin plus one, at most 255.
constexpr int kMaxMargin = 254;
// The longest line: what the text formatter gives at most.
constexpr size_t kMaxLine = 255;
// The cells of the fields before the description, besides the date and
// time columns.
constexpr int kFixedCells = 32;

// Adds to a byte total without running past the largest value.
void AddBytes(int64_t* total, int64_t size) {
  if (__builtin_add_overflow(*total, size, total)) *total = INT64_MAX;
}

}  // namespace

ColumnWidths ComputeColumnWidths(const Formats& formats,
                                 std::optional<int> margin, bool console,
                                 int screen_columns) {
  ColumnWidths widths;
  widths.DateWidth = int(formats.DatePattern().size());
  widths.TimeWidth = int(formats.TimePattern().size());
  std::optional<int> right = margin;
  if (!right && console) right = screen_columns - 3;
  if (right) {
    const int lowest = 31 + widths.DateWidth + widths.TimeWidth;
    const int limited = std::clamp(*right, lowest, kMaxMargin);
    widths.DescWidth = limited - lowest;
  }
  return widths;
}

std::string ComposeMiddleFields(const ColumnWidths& widths) {
  return "  %10s %" + std::to_string(widths.DateWidth) + "s %" +
         std::to_string(widths.TimeWidth) + "s %4s ";
}

std::string ComposeListLine(const ColumnWidths& widths) {
  std::string line = "%-8s%4s" + ComposeMiddleFields(widths);
  if (widths.DescWidth)
    line += "%-" + std::to_string(*widths.DescWidth) + "s";
  else
    line += "%-s";
  return line;
}

std::string AttributeLetters(uint8_t attr) {
  std::string text = "....";
  if (attr & 0x01) text[0] = 'r';
  if (attr & 0x02) text[1] = 'h';
  if (attr & 0x04) text[2] = 's';
  if (attr & 0x20) text[3] = 'a';
  return text;
}

Listing::Listing(Output* out, const Formats* formats, const ColumnWidths& widths,
                 bool bare)
    : out_(out),
      formats_(formats),
      widths_(widths),
      bare_(bare),
      stored_lines_(bare && !out->console()),
      list_line_(ComposeListLine(widths)),
      middle_fields_(ComposeMiddleFields(widths)),
      stamps_(formats) {}

void Listing::Count(int64_t size) {
  AddBytes(&DirByteTotal, size);
  AddBytes(&ByteTotal, size);
  ++DirEntryCount;
  ++EntryCount;
}

void Listing::ListShownEntry(const FileRecord& rec, std::string_view directory,
                             TextEncoding desc_encoding, const CodePage& page) {
  // Every line is built in line_, which keeps its room from line to line.
  line_.clear();
  if (bare_) {
    line_ += directory;
    line_ += rec.Name;
    line_ += rec.Ext;
    out_->WriteLine(line_);
    return;
  }
  if (DirEntryCount == 0) {
    out_->ListLine("");
    out_->ListLine(directory);
  }
  const bool is_dir = (rec.Attr & 0x10) != 0 || rec.IsDir;
  // Each field is short enough to stay within its string: none allocates.
  const std::string size = is_dir ? std::string("<DIR>") : SizeText(rec.Size, 10);
  stamps_.Show(rec.Time);
  const std::string_view date = std::string_view(stamps_.date()).substr(0, 8);
  const std::string_view time = std::string_view(stamps_.time()).substr(0, 6);
  const std::string attr = AttributeLetters(rec.Attr);
  // Printable ASCII shows as its bytes, one cell each, in any locale.
  if (out_->ShowsCharacters() &&
      !(IsPrintableAscii(rec.Name) && IsPrintableAscii(rec.Ext) &&
        IsPrintableAscii(rec.GetDesc()))) {
    AppendCellLine(rec, size, date, time, attr, desc_encoding, page);
  } else {
    const std::string name = ShortenWithTilde(rec.Name, 8);
    const std::string ext = ShortenWithTilde(rec.Ext, 4);
    AppendFormatStr(&line_, list_line_,
                    {name, ext, size, date, time, attr, rec.GetDesc()});
  }
  out_->ListLine(line_);
  Count(is_dir ? 0 : rec.Size);
}

// The fields around the description are ASCII and take one cell a byte;
// the name, the extension and the description are laid out in cells.
void Listing::AppendCellLine(const FileRecord& rec, std::string_view size,
                             std::string_view date, std::string_view time,
                             std::string_view attr, TextEncoding desc_encoding,
                             const CodePage& page) {
  line_ += ShowNameField(rec.Name, page, 8, Align::kLeft);
  line_ += ShowNameField(rec.Ext, page, 4, Align::kRight);
  AppendFormatStr(&line_, middle_fields_, {size, date, time, attr});
  if (widths_.DescWidth) {
    line_ += ShowPadded(rec.GetDesc(), desc_encoding, page, size_t(*widths_.DescWidth));
  } else {
    // As long as the text formatter's longest line allows, nothing added.
    const size_t before =
        size_t(kFixedCells + widths_.DateWidth + widths_.TimeWidth);
    if (before < kMaxLine)
      line_ += ShowText(rec.GetDesc(), desc_encoding, page, kMaxLine - before);
  }
}

std::string Listing::SizeText(int64_t bytes, int width) const {
  return formats_->FormatSize(bytes, width, width, SizeDigits::kGrouped);
}

// A count wider than its field widens it: the count text comes padded to
// the field's width and goes into the line whole.
void Listing::PrintDirTotal() {
  const std::string_view format = DirEntryCount == 1 ? "%s entry,   %10s Bytes"
                                                     : "%s entries, %10s Bytes";
  line_.clear();
  AppendFormatStr(&line_, format,
                  {formats_->FormatCount(DirEntryCount, 4), SizeText(DirByteTotal, 10)});
  out_->ListLine(line_);
}

void Listing::PrintTotals() {
  std::string totals;
  if (EntryCount == 0) {
    totals = "no files found.";
  } else {
    const std::string format = std::string("%s file") +
                               (EntryCount == 1 ? ", " : "s,") + "%11s Bytes";
    totals = FormatStr(format, {formats_->FormatCount(EntryCount, 6),
                                SizeText(ByteTotal, 11)});
  }
  out_->ListLine(std::string(48, '-'));
  out_->ListLine(totals);
}

}  // namespace kestra
