// The code page 437 character set: bytes to Unicode and back, and to UTF-8
// for the terminal.
#ifndef KESTRA_LIBRARY_PLATFORM_CP437_H_
#define KESTRA_LIBRARY_PLATFORM_CP437_H_

#include <string>
#include <string_view>

namespace kestra {

/// The Unicode code point of a CP437 byte. Control bytes map to their
/// glyphs (01h to U+263A, 7Fh to U+2302, ...), 00h to U+0020.
char32_t Cp437ToUnicode(unsigned char byte);

/// The CP437 byte of a code point, or -1 when CP437 lacks it. The ASCII
/// control characters map to their own bytes.
int UnicodeToCp437(char32_t code_point);

/// A CP437 text as UTF-8, every byte through its glyph.
std::string Cp437ToUtf8(std::string_view text);

/// Appends the UTF-8 form of a code point.
void AppendUtf8(char32_t code_point, std::string* out);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_CP437_H_
