// The settings of section "generaldisplay" that govern a file list: its
// sort order, the layout of the name column, kilobytes or bytes, whether
// hidden entries are listed, and the encoding and code page its texts are
// read and written in.
#ifndef KESTRA_LIBRARY_LIST_SETTINGS_H_
#define KESTRA_LIBRARY_LIST_SETTINGS_H_

#include <string_view>

#include "library/text/code_page.h"
#include "library/text/text_codec.h"

namespace kestra {

class SettingsStore;

/// The orders a file list can be sorted in. Unset (0) sorts as by name.
enum : int {
  kSortUnset = 0,
  kSortName = 1,
  kSortExt = 2,
  kSortSize = 3,
  kSortDate = 4,
  kSortRevName = 5,
  kSortRevExt = 6,
  kSortRevSize = 7,
  kSortRevDate = 8,
};

/// How a file list is sorted, shown and scanned.
struct ListSettings {
  int SortCriterion = kSortUnset;  ///< 0 (unset) or one of the eight orders
  int JustifyMode = 0;             ///< name column layout, 0-2 (see RowText)
  bool FullSize = false;           ///< sizes in bytes rather than kilobytes
  bool ShowHidden = false;         ///< the scan includes hidden entries
  /// The encoding of a new description file, or of one whose texts are
  /// plain ASCII ("encoding": cp437 or utf-8).
  TextEncoding DefaultEncoding = TextEncoding::kCp437;
  /// The code page of texts and names that are not UTF-8 ("codepage",
  /// read by ReadCodePageSetting): one for every file, or auto.
  CodePageSetting CodePages;
};

/// The criterion a setting word names ("name", "ext", "size", "date" and
/// their "rev-" forms), or 0 when it names none.
int SortCriterionFromWord(std::string_view word);

/// Reads "justify", "fullsize", "hidden", "sortcriteria" and "encoding"
/// of section "generaldisplay". An "encoding" other than utf-8 (or utf8)
/// gives CP437. An unknown "justify" gives mode 0; an unknown
/// "sortcriteria" leaves SortCriterion as it was.
void ReadListSettings(const SettingsStore& settings, ListSettings* list);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_LIST_SETTINGS_H_
