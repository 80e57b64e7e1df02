/*
 * Converts between UTF-16 files, marked by a byte-order mark, and UTF-8 text. Utf16ToUtf8 joins
 * surrogate pairs and writes lone surrogates as three-byte sequences. Utf8ToUtf16 recognises those
 * sequences and turns each back into the same unit, so unpaired units survive a round trip. An odd
 * trailing byte is handed back to the caller rather than decoded.
 */
#include "library/text/utf16.h"

#include "library/platform/cp437.h"
#include "library/text/utf8.h"

namespace kestra {

namespace {

void AppendUnit(char16_t unit, bool big_endian, std::string* out) {
  const char high = static_cast<char>(unit >> 8);
  const char low = static_cast<char>(unit & 0xFF);
  if (big_endian) {
    out->push_back(high);
    out->push_back(low);
  } else {
    out->push_back(low);
    out->push_back(high);
  }
}

// A code point of up to U+FFFF (a lone surrogate too) as three bytes or
// fewer, the way UTF-8 lays out its bits.
void AppendAnyUtf8(char32_t c, std::string* out) {
  // Only U+0800-U+FFFF is laid out here, so lone surrogates get the same three-byte form as other
  // characters of that range.
  if (c < 0x800 || c > 0xFFFF) {
    AppendUtf8(c, out);
    return;
  }
  out->push_back(static_cast<char>(0xE0 | (c >> 12)));
  out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
  out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

FileForm FileFormOf(std::string_view file) {
  // FF FE is little-endian and FE FF big-endian; anything else, including a file shorter than two
  // bytes, is plain bytes.
  if (file.substr(0, 2) == "\xFF\xFE") return FileForm::kUtf16Le;
  if (file.substr(0, 2) == "\xFE\xFF") return FileForm::kUtf16Be;
  return FileForm::kBytes;
}

std::string_view FileFormMark(FileForm form) {
  switch (form) {
    case FileForm::kUtf16Le:
      return "\xFF\xFE";
    case FileForm::kUtf16Be:
      return "\xFE\xFF";
    case FileForm::kBytes:
      break;
  }
  return std::string_view();
}

std::string Utf16ToUtf8(std::string_view bytes, bool big_endian, std::string* odd_byte) {
  std::string out;
  out.reserve(bytes.size());
  // A trailing odd byte belongs to no unit; it is returned through odd_byte.
  const size_t units = bytes.size() / 2;
  auto unit_at = [&](size_t i) -> char16_t {
    const unsigned char a = static_cast<unsigned char>(bytes[2 * i]);
    const unsigned char b = static_cast<unsigned char>(bytes[2 * i + 1]);
    return big_endian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
  };
  for (size_t i = 0; i < units; ++i) {
    const char16_t u = unit_at(i);
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units &&
               unit_at(i + 1) >= 0xDC00 && unit_at(i + 1) <= 0xDFFF) {
      const char16_t low = unit_at(++i);
      // For D83D DE00: 10000h + (3Dh << 10) + 200h = 1F600h.
      AppendUtf8(0x10000 + ((char32_t(u) - 0xD800) << 10) + (low - 0xDC00), &out);
    } else {
      // A lone surrogate, whether a high one without a low or a stray low, is kept as its unit
      // value.
      AppendAnyUtf8(u, &out);
    }
  }
  odd_byte->assign(bytes.substr(2 * units));
  return out;
}

std::string Utf8ToUtf16(std::string_view text, bool big_endian) {
  std::string out;
  out.reserve(2 * text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
      AppendUnit(lead, big_endian, &out);
      ++pos;
      continue;
    }
    // A lone surrogate as Utf16ToUtf8 wrote it.
    if (lead == 0xED && text.size() - pos >= 3 &&
        static_cast<unsigned char>(text[pos + 1]) >= 0xA0 &&
        IsContinuation(static_cast<unsigned char>(text[pos + 1])) &&
        IsContinuation(static_cast<unsigned char>(text[pos + 2]))) {
      // ED A0 80 gives D000h | (20h << 6) | 0 = D800h. The A0h minimum keeps ED 80-9F, ordinary
      // characters, out of this path.
      AppendUnit(char16_t(0xD000 | (text[pos + 1] & 0x3F) << 6 | (text[pos + 2] & 0x3F)),
                 big_endian, &out);
      pos += 3;
      continue;
    }
    const size_t at = pos;
    char32_t c = DecodeUtf8Char(text, &pos);
    // An invalid byte is written as its CP437 character, not as an escaped byte.
    if (c == kInvalidUtf8) c = Cp437ToUnicode(static_cast<unsigned char>(text[at]));
    // Above U+FFFF, the value less 10000h is split into a high and a low surrogate of ten bits
    // each.
    if (c >= 0x10000) {
      c -= 0x10000;
      AppendUnit(char16_t(0xD800 + (c >> 10)), big_endian, &out);
      AppendUnit(char16_t(0xDC00 + (c & 0x3FF)), big_endian, &out);
    } else {
      AppendUnit(char16_t(c), big_endian, &out);
    }
  }
  return out;
}

}  // namespace kestra
