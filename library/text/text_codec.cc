/*
 * Turns byte texts into code-point strings and back, for a single-byte code page or UTF-8, and
 * maps code points to what the terminal shows. DecodeText keeps every byte: code-page bytes map
 * one to one, and each byte of an invalid UTF-8 sequence becomes an escaped byte in U+DC80-U+DCFF,
 * which EncodeText writes back as that byte. CanHold and CodePageByteOf decide what an encoding
 * can write. HeldChars filters by them so that EncodeText cannot fail on its output, and
 * ConvertText relies on this.
 */
#include "library/text/text_codec.h"

#include "library/platform/cp437.h"
#include "library/text/code_page.h"
#include "library/text/utf8.h"

namespace kestra {

namespace {

constexpr char32_t kEscapeBase = 0xDC00;  // + the byte (80h-FFh)
constexpr char32_t kReplacement = 0xFFFD;

std::u32string Widen(std::string_view ascii) {
  std::u32string out(ascii.size(), U'\0');
  for (size_t i = 0; i < ascii.size(); ++i)
    out[i] = static_cast<unsigned char>(ascii[i]);
  return out;
}

// The byte of c in page, or -1 when it does not hold it.
int CodePageByteOf(char32_t c, const CodePage& page) {
  // ASCII, control characters included, is written as itself whatever the page.
  if (c < 0x80) return static_cast<int>(c);
  if (!page.IsCp437()) return page.EncodeHigh(c);
  if (IsEscapedByte(c)) return EscapedByteValue(c);
  // Any result below 80h is refused, because a match there is the glyph of a control byte; for
  // example, U+263A would otherwise be written as 01h.
  const int byte = UnicodeToCp437(c);
  // Glyphs of the control bytes are only how those bytes show.
  return byte >= 0x80 ? byte : -1;
}

}  // namespace

bool IsEscapedByte(char32_t c) { return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF; }

char32_t EscapeByte(unsigned char byte) { return kEscapeBase + byte; }

unsigned char EscapedByteValue(char32_t c) {
  return static_cast<unsigned char>(c - kEscapeBase);
}

std::u32string DecodeText(std::string_view bytes, TextEncoding encoding,
                          const CodePage& page) {
  if (IsAscii(bytes)) return Widen(bytes);
  std::u32string out;
  out.reserve(bytes.size());
  if (encoding == TextEncoding::kCp437) {
    for (char b : bytes) {
      const unsigned char byte = static_cast<unsigned char>(b);
      out.push_back(byte < 0x80 ? char32_t(byte) : page.DecodeHigh(byte));
    }
    return out;
  }
  // Each invalid sequence yields the escaped form of its first byte, bytes[at]. As the test cases
  // show, decoding then resumes one byte on, so F0 9F C3 A9 gives DCF0, DC9F and é.
  size_t pos = 0;
  while (pos < bytes.size()) {
    const size_t at = pos;
    const char32_t c = DecodeUtf8Char(bytes, &pos);
    out.push_back(c == kInvalidUtf8
                      ? EscapeByte(static_cast<unsigned char>(bytes[at]))
                      : c);
  }
  return out;
}

TextEncoding NameEncoding(std::string_view name) {
  // One invalid byte anywhere makes the whole name a code-page name, its valid pairs included.
  return IsValidUtf8(name) ? TextEncoding::kUtf8 : TextEncoding::kCp437;
}

std::u32string DecodeName(std::string_view name, const CodePage& page) {
  if (IsAscii(name)) return Widen(name);
  return DecodeText(name, NameEncoding(name), page);
}

bool CanHold(char32_t c, TextEncoding encoding, const CodePage& page) {
  if (encoding == TextEncoding::kCp437) return CodePageByteOf(c, page) >= 0;
  // Escaped bytes lie in the surrogate range, so they must be accepted before the surrogate check
  // below.
  if (IsEscapedByte(c)) return true;
  return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

std::optional<std::string> EncodeText(std::u32string_view text,
                                      TextEncoding encoding,
                                      const CodePage& page) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (encoding == TextEncoding::kCp437) {
      const int byte = CodePageByteOf(c, page);
      if (byte < 0) return std::nullopt;
      out.push_back(static_cast<char>(byte));
    } else if (IsEscapedByte(c)) {
      out.push_back(static_cast<char>(EscapedByteValue(c)));
    } else {
      if (!CanHold(c, encoding, page)) return std::nullopt;
      AppendUtf8(c, &out);
    }
  }
  return out;
}

std::u32string HeldChars(std::u32string_view text, TextEncoding encoding,
                         const CodePage& page) {
  std::u32string held;
  held.reserve(text.size());
  for (char32_t c : text)
    if (CanHold(c, encoding, page)) held.push_back(c);
  return held;
}

std::string ConvertText(std::string_view bytes, TextEncoding from,
                        const CodePage& from_page, TextEncoding to,
                        const CodePage& to_page) {
  if (IsAscii(bytes)) return std::string(bytes);
  // Within one encoding, UTF-8 needs no work, and a code page needs none only when both pages are
  // the same object; two pages at different addresses still take the full path.
  if (from == to && (from == TextEncoding::kUtf8 || &from_page == &to_page))
    return std::string(bytes);
  // The dereference relies on HeldChars: every character it keeps passes CanHold, and CanHold is
  // the only test EncodeText fails on.
  return *EncodeText(HeldChars(DecodeText(bytes, from, from_page), to, to_page), to, to_page);
}

char32_t DisplayChar(char32_t c) {
  // Controls take their CP437 glyphs only here, so 01h shows as U+263A while the decoded text
  // still holds 01h.
  if (c < 0x20 || c == 0x7F) return Cp437ToUnicode(static_cast<unsigned char>(c));
  if (c < 0x80) return c;
  if (c < 0xA0) return kReplacement;
  if (IsEscapedByte(c)) return Cp437ToUnicode(EscapedByteValue(c));
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return kReplacement;
  return c;
}

std::string ToDisplayUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) AppendUtf8(DisplayChar(c), &out);
  return out;
}

}  // namespace kestra
