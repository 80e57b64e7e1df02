// Test help for texts held as characters: a UTF-8 literal (as the test
// sources are written) as its characters, for comparing with them.
#ifndef KESTRA_TESTING_CHARS_H_
#define KESTRA_TESTING_CHARS_H_

#include <string>
#include <string_view>

namespace kestra {

/// The characters of a valid UTF-8 literal.
inline std::u32string Chars(std::string_view utf8) {
  std::u32string chars;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length && i + k < utf8.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    chars.push_back(c);
    i += length;
  }
  return chars;
}

}  // namespace kestra

#endif  // KESTRA_TESTING_CHARS_H_
