// The characters of a single-byte code page, as the C library's iconv
// knows them.
#ifndef KESTRA_LIBRARY_PLATFORM_CODE_PAGE_TABLE_H_
#define KESTRA_LIBRARY_PLATFORM_CODE_PAGE_TABLE_H_

#include <array>
#include <string>

namespace kestra {

/// The mark of a byte the code page leaves undefined.
constexpr char32_t kUndefinedByte = 0xFFFFFFFF;

/// Fills *high with the characters of bytes 80h-FFh of the code page iconv
/// knows by iconv_name (kUndefinedByte for a byte it leaves undefined).
/// False when iconv does not know the name, or the code page is not a
/// single-byte one whose bytes below 80h are ASCII.
bool ReadCodePageTable(const std::string& iconv_name, std::array<char32_t, 128>* high);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_CODE_PAGE_TABLE_H_
