/*
 * Builds the text of one listing row. Each field of a FileRecord is cut or shortened to a fixed
 * width. The name, size, date, time and description slice then go into the row template through
 * FormatStr, in that order.
 */
#include "library/row_text.h"

#include "library/format_str.h"
#include "library/formats.h"
#include "library/text_helpers.h"

namespace kestra {

namespace {

const size_t kNameColumn = 12;
const size_t kNamePartColumn = 8;
const size_t kExtColumn = 4;
// Sizes stand right-aligned in 8 columns; a text of 9 still fits the
// column, and a size too large for that moves to the next unit.
const int kSizeWidth = 8;
const size_t kSizeField = 9;
const size_t kDateField = 8;
const size_t kTimeField = 6;

// start counts from 1, and a start below 1 counts from the first character. For example, desc
// "hello world" with start 7 and count 3 gives "wor".
std::string DescriptionSlice(const std::string& desc, int start, int count) {
  if (count <= 0) return std::string();
  size_t from = start < 1 ? 0 : size_t(start) - 1;
  if (from >= desc.size()) return std::string();
  return desc.substr(from, size_t(count));
}

}  // namespace

// Keeps width-1 characters and adds "~": "document" at width 5 gives "docu~".
std::string ShortenWithTilde(std::string_view text, size_t width) {
  if (text.size() <= width) return std::string(text);
  if (width == 0) return std::string();
  std::string shown(text.substr(0, width - 1));
  shown.push_back('~');
  return shown;
}

// Modes 1 and 2 give 8 columns to the name, left or right aligned, and 4 to the extension. Other
// modes join the two when they fit in 12. Otherwise the extension is cut to 4 and the name gets
// what is left: "averylongname" with ".txt" gives "averylo~.txt".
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
    // Only the short form turns a negative size into 0.
    int64_t size = rec.Size < 0 ? 0 : rec.Size;
    field = formats.FormatSize(size, kSizeWidth, kSizeField, SizeDigits::kGrouped,
                               true);
  }
  // Whichever form was chosen, the field ends at 9 columns.
  return CutTo(field, kSizeField);
}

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

}  // namespace kestra
