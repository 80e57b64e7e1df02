// One line of a description file: a name, one blank or tab, the
// description and optionally the program information, which begins at the
// first Ctrl-D after the name; or a continuation line, which begins with a
// blank or a tab and carries on the description of the line above it. A
// name that holds a blank, a tab or a Ctrl-D is written in double quotes.
// A line is read whole up to kMaxDescLine (65,536) bytes.
#ifndef KESTRA_LIBRARY_DESCRIPTION_LINE_H_
#define KESTRA_LIBRARY_DESCRIPTION_LINE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kestra {

/// The longest line read; the bytes of a line beyond it are dropped.
constexpr size_t kMaxDescLine = 65536;

/// One line of a description file taken apart. The views point into the
/// text that was parsed.
struct DescriptionLine {
  std::string_view text;       ///< the line as kept (cut), without its end
  std::string_view name;       ///< the entry's name, without quotes
  std::string_view desc;       ///< the description, not stripped
  std::string_view prog_info;  ///< from the Ctrl-D marker on, or empty
  /// The line begins with a blank or a tab: it names no entry and carries
  /// on the description of the line above it.
  bool continuation = false;
  bool cut = false;  ///< the line was longer than kMaxDescLine
  /// The line was matched to its entry by the characters of its name only
  /// (a name written in a code page, the entry's name in UTF-8 on disk): a
  /// save writes it under the name's bytes.
  bool by_characters = false;
  /// How many continuation lines follow the line in the file read.
  uint32_t more_count = 0;

  /// The continuation lines that follow this line of a file read whole.
  std::span<const DescriptionLine> More() const { return {this + 1, more_count}; }
};

/// Takes one line (without its line end) apart, cutting it to its length
/// limit first.
DescriptionLine ParseDescriptionLine(std::string_view line);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_DESCRIPTION_LINE_H_
