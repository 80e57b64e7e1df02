#include "library/text/text_search.h"

#include "library/text/utf8.h"

namespace kestra {

TextNeedle::TextNeedle(std::string_view bytes, TextEncoding encoding,
                       const CodePage& page)
    : is_ascii_(IsAscii(bytes)) {
  if (is_ascii_) {
    ascii_ = std::string(bytes);
  } else {
    chars_ = DecodeText(bytes, encoding, page);
  }
}

bool TextNeedle::FoundIn(std::string_view haystack, TextEncoding encoding,
                         const CodePage& page) const {
  // An ASCII byte is one character in either encoding and never part of
  // another character's bytes, so plain needles are found byte by byte.
  if (is_ascii_) return haystack.find(ascii_) != std::string_view::npos;
  // A needle beyond ASCII is never in a plain text.
  if (IsAscii(haystack)) return false;
  return DecodeText(haystack, encoding, page).find(chars_) != std::u32string::npos;
}

}  // namespace kestra
