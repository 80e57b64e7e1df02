// Texts as characters: names and descriptions decoded from their bytes,
// encoded back, and the characters the terminal shows for them.
//
// A decoded text is a std::u32string of code points. Decoding never loses
// a byte, so encoding a decoded text in the same encoding gives back the
// bytes it came from:
//   - control bytes (00h-1Fh, 7Fh) stay the control characters U+0000-
//     U+001F and U+007F; DisplayChar turns them into their CP437 glyphs
//     when they are shown;
//   - a byte of a UTF-8 text that forms no valid sequence becomes an
//     escaped byte, the code point U+DC80 + (byte - 80h), which no valid
//     UTF-8 decodes to; it shows as the byte's CP437 glyph and is written
//     back as the byte.
#ifndef KESTRA_LIBRARY_TEXT_TEXT_CODEC_H_
#define KESTRA_LIBRARY_TEXT_TEXT_CODEC_H_

#include <optional>
#include <string>
#include <string_view>

#include "library/text/code_page.h"

namespace kestra {

/// The encodings of names and description texts: a single-byte code page
/// (437 unless the settings or the file's texts choose another; the
/// functions below take the code page to use), or UTF-8.
enum class TextEncoding { kCp437, kUtf8 };

/// Whether c is an escaped byte of an invalid UTF-8 sequence.
bool IsEscapedByte(char32_t c);
/// The escaped byte that stands for byte (80h-FFh).
char32_t EscapeByte(unsigned char byte);
/// The byte an escaped byte stands for.
unsigned char EscapedByteValue(char32_t c);

/// The characters of bytes in encoding, page being the code page of
/// kCp437 (see above for control bytes and invalid UTF-8).
std::u32string DecodeText(std::string_view bytes, TextEncoding encoding,
                          const CodePage& page);

/// The encoding a name on disk is shown in: UTF-8 when the name is valid
/// UTF-8, else its code page for every byte of it.
TextEncoding NameEncoding(std::string_view name);

/// The characters of a name by NameEncoding, page being the code page of
/// a name that is not UTF-8.
std::u32string DecodeName(std::string_view name, const CodePage& page);

/// Whether encoding (with page for kCp437) can hold c. A code page holds
/// ASCII (its control characters included), the characters of its bytes
/// 80h-FFh and the escaped bytes it leaves undefined; the glyphs that only
/// show control bytes (such as U+263A for 01h) it does not hold, since
/// writing them as those bytes would change the file's lines. UTF-8 holds
/// every code point up to U+10FFFF but the surrogates that are not escaped
/// bytes.
bool CanHold(char32_t c, TextEncoding encoding, const CodePage& page);

/// The characters of text that encoding (page for kCp437) can hold, in
/// order; the others are dropped.
std::u32string HeldChars(std::u32string_view text, TextEncoding encoding,
                         const CodePage& page);

/// The bytes of text in encoding (with page for kCp437), or nothing when
/// it cannot hold one of its characters (no character is changed or left
/// out in silence).
std::optional<std::string> EncodeText(std::u32string_view text,
                                      TextEncoding encoding,
                                      const CodePage& page);

/// bytes of one encoding and code page in another; a character the target
/// cannot hold is dropped.
std::string ConvertText(std::string_view bytes, TextEncoding from,
                        const CodePage& from_page, TextEncoding to,
                        const CodePage& to_page);

/// The character the terminal shows for c: the CP437 glyph for a control
/// character (00h shows as a blank) and for an escaped byte, U+FFFD for a
/// C1 control character (U+0080-U+009F) and for anything that is no
/// character, c itself otherwise. No shown character is a control code.
char32_t DisplayChar(char32_t c);

/// text as UTF-8 for the terminal, every character through DisplayChar.
std::string ToDisplayUtf8(std::u32string_view text);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_TEXT_TEXT_CODEC_H_
