// Looking for a text's characters in another text, whatever the encoding
// of each.
#ifndef KESTRA_LIBRARY_TEXT_TEXT_SEARCH_H_
#define KESTRA_LIBRARY_TEXT_TEXT_SEARCH_H_

#include <string>
#include <string_view>

#include "library/text/text_codec.h"

namespace kestra {

/// A text to look for, taken apart once for many searches.
class TextNeedle {
 public:
  /// The characters of bytes in encoding (page for kCp437).
  TextNeedle(std::string_view bytes, TextEncoding encoding, const CodePage& page);

  /// Whether haystack, a text in encoding (page for kCp437), holds the needle's characters
  /// in a row, compared code point by code point with no normalisation and
  /// with case kept. An empty needle is found in every text.
  bool FoundIn(std::string_view haystack, TextEncoding encoding,
               const CodePage& page) const;

 private:
  std::string ascii_;     // the needle's bytes when they are all ASCII
  bool is_ascii_;
  std::u32string chars_;  // the needle's characters otherwise
};

}  // namespace kestra

#endif  // KESTRA_LIBRARY_TEXT_TEXT_SEARCH_H_
