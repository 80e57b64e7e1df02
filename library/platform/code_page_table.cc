#include "library/platform/code_page_table.h"

#include <iconv.h>

#include <cerrno>

namespace kestra {

namespace {

// Converts in to UTF-32 (host order) with cd; false when iconv refuses it.
bool Convert(iconv_t cd, const char* in, size_t in_size, char32_t* out, size_t out_count,
             size_t* converted) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
  char* in_ptr = const_cast<char*>(in);
  char* out_ptr = reinterpret_cast<char*>(out);
  size_t out_left = out_count * sizeof(char32_t);
  if (iconv(cd, &in_ptr, &in_size, &out_ptr, &out_left) == size_t(-1)) return false;
  if (iconv(cd, nullptr, nullptr, &out_ptr, &out_left) == size_t(-1)) return false;
  *converted = out_count - out_left / sizeof(char32_t);
  return in_size == 0;
}

}  // namespace

bool ReadCodePageTable(const std::string& iconv_name, std::array<char32_t, 128>* high) {
  const char* utf32 = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? "UTF-32LE" : "UTF-32BE";
  iconv_t cd = iconv_open(utf32, iconv_name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  bool ok = true;
  // The bytes below 80h must be ASCII, one character each.
  char ascii[128];
  for (int b = 0; b < 128; ++b) ascii[b] = char(b);
  char32_t chars[256];
  size_t count = 0;
  if (!Convert(cd, ascii, sizeof ascii, chars, 256, &count) || count != 128) ok = false;
  for (int b = 0; ok && b < 128; ++b)
    if (chars[b] != char32_t(b)) ok = false;
  // Each high byte alone: one character, or undefined.
  std::string defined;
  for (int b = 0; ok && b < 128; ++b) {
    const char byte = char(0x80 + b);
    errno = 0;
    if (Convert(cd, &byte, 1, chars, 256, &count) && count == 1) {
      (*high)[size_t(b)] = chars[0];
      defined.push_back(byte);
    } else if (errno == EINVAL) {
      ok = false;  // the first byte of a character of several bytes
    } else {
      (*high)[size_t(b)] = kUndefinedByte;
    }
  }
  // The defined bytes together must give the same characters one by one:
  // in a code page of several bytes per character they would combine.
  if (ok && !defined.empty()) {
    if (!Convert(cd, defined.data(), defined.size(), chars, 256, &count) ||
        count != defined.size()) {
      ok = false;
    } else {
      size_t k = 0;
      for (int b = 0; b < 128; ++b)
        if ((*high)[size_t(b)] != kUndefinedByte && (*high)[size_t(b)] != chars[k++]) ok = false;
    }
  }
  iconv_close(cd);
  return ok;
}

}  // namespace kestra
