// Description files in UTF-16: telling them by their byte order mark and
// converting their text to UTF-8 and back without losing a byte.
#ifndef KESTRA_LIBRARY_TEXT_UTF16_H_
#define KESTRA_LIBRARY_TEXT_UTF16_H_

#include <string>
#include <string_view>

namespace kestra {

/// How a description file's bytes hold its text.
enum class FileForm {
  kBytes,    ///< one or more bytes per character (a code page or UTF-8)
  kUtf16Le,  ///< UTF-16, little-endian, starting with FF FE
  kUtf16Be,  ///< UTF-16, big-endian, starting with FE FF
};

/// The form of a file: UTF-16 when it starts with FF FE or FE FF.
FileForm FileFormOf(std::string_view file);

/// The byte order mark a file of form starts with (empty for kBytes).
std::string_view FileFormMark(FileForm form);

/// The UTF-8 text of UTF-16 bytes (the mark already taken off). A
/// surrogate without its pair becomes the three bytes UTF-8 would give it
/// (which no valid UTF-8 holds), so that Utf8ToUtf16 gives it back; an odd
/// last byte is put into *odd_byte (empty when the length is even).
std::string Utf16ToUtf8(std::string_view bytes, bool big_endian, std::string* odd_byte);

/// The UTF-16 bytes of a UTF-8 text, lone surrogates as Utf16ToUtf8 wrote
/// them included. A byte that starts no valid sequence is written as the
/// character its CP437 glyph is, as it shows.
std::string Utf8ToUtf16(std::string_view text, bool big_endian);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_TEXT_UTF16_H_
