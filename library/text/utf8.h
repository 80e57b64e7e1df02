// Strict UTF-8: validation and decoding one character at a time.
#ifndef KESTRA_LIBRARY_TEXT_UTF8_H_
#define KESTRA_LIBRARY_TEXT_UTF8_H_

#include <cstddef>
#include <string_view>

namespace kestra {

/// The answer of DecodeUtf8Char for bytes that form no character.
constexpr char32_t kInvalidUtf8 = 0xFFFFFFFF;

/// Decodes the character that starts at bytes[*pos] and moves *pos past it.
/// A sequence that is cut short, overlong, a surrogate (U+D800-U+DFFF),
/// beyond U+10FFFF or that starts with a stray continuation byte gives
/// kInvalidUtf8 and moves *pos one byte on, so a caller can treat that byte
/// alone. *pos must lie before the end of bytes.
char32_t DecodeUtf8Char(std::string_view bytes, size_t* pos);

/// Whether every byte of bytes is below 80h.
bool IsAscii(std::string_view bytes);

/// Whether bytes are valid UTF-8 as a whole (the empty text and plain
/// ASCII are).
bool IsValidUtf8(std::string_view bytes);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_TEXT_UTF8_H_
