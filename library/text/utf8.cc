#include "library/text/utf8.h"

#include <cstdint>
#include <cstring>

namespace kestra {

char32_t DecodeUtf8Char(std::string_view bytes, size_t* pos) {
  const size_t at = *pos;
  const unsigned char lead = static_cast<unsigned char>(bytes[at]);
  ++*pos;
  if (lead < 0x80) return lead;
  size_t length;
  char32_t cp;
  // The second byte's range per lead byte rules out overlong forms,
  // surrogates and code points past U+10FFFF in one test.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // below U+0800: overlong
    if (lead == 0xED) high = 0x9F;  // U+D800 and up: surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // below U+10000: overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return kInvalidUtf8;  // C0h, C1h (overlong), F5h-FFh, or a continuation
  }
  if (bytes.size() - at < length) return kInvalidUtf8;
  for (size_t k = 1; k < length; ++k) {
    const unsigned char c = static_cast<unsigned char>(bytes[at + k]);
    if (c < low || c > high) return kInvalidUtf8;
    low = 0x80;
    high = 0xBF;
    cp = (cp << 6) | (c & 0x3F);
  }
  *pos = at + length;
  return cp;
}

bool IsAscii(std::string_view bytes) {
  // Thirty-two and then eight bytes at a time: plain text is the common
  // case.
  constexpr uint64_t kTops = 0x8080808080808080ull;
  const char* p = bytes.data();
  size_t n = bytes.size();
  while (n >= 32) {
    uint64_t words[4];
    std::memcpy(words, p, sizeof words);
    if ((words[0] | words[1] | words[2] | words[3]) & kTops) return false;
    p += 32;
    n -= 32;
  }
  while (n >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    if (word & kTops) return false;
    p += 8;
    n -= 8;
  }
  while (n > 0) {
    if (static_cast<unsigned char>(*p) >= 0x80) return false;
    ++p;
    --n;
  }
  return true;
}

bool IsValidUtf8(std::string_view bytes) {
  size_t pos = 0;
  while (pos < bytes.size()) {
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    if (DecodeUtf8Char(bytes, &pos) == kInvalidUtf8) return false;
  }
  return true;
}

}  // namespace kestra
