// Small text operations on the suite's byte texts: ASCII-only case folding,
// trimming of blanks and tabs, and filling.
#ifndef KESTRA_LIBRARY_TEXT_HELPERS_H_
#define KESTRA_LIBRARY_TEXT_HELPERS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace kestra {

/// The longest text the system keeps in one field.
constexpr size_t kMaxText = 255;

/// count copies of c (count is taken modulo nothing: 0 gives "").
std::string FillStr(char c, size_t count);

/// The lower-case form of c; only A-Z change.
char LoCase(char c);
/// The eight bytes of word with A-Z lowered in each; every other byte
/// (80h-FFh too) stays as it is.
inline uint64_t LowerAsciiWord(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kTops = 0x8080808080808080ull;
  const uint64_t low7 = word & ~kTops;
  // The top bit of each byte tells: at least 'A', and above 'Z' (on the
  // low seven bits); a byte whose own top bit is set is no letter.
  const uint64_t from_a = low7 + kOnes * (0x80 - 'A');
  const uint64_t past_z = low7 + kOnes * (0x80 - 'Z' - 1);
  const uint64_t upper = from_a & ~past_z & ~word & kTops;
  return word | (upper >> 2);
}
/// The upper-case form of c; only a-z change.
char UpCase(char c);

/// A copy of s with A-Z lowered.
std::string LowerCopy(std::string_view s);
/// Lowers A-Z of s in place.
void LowerInPlace(std::string* s);
/// A copy of s with a-z raised.
std::string UpperCopy(std::string_view s);
/// Raises a-z of s in place.
void UpperInPlace(std::string* s);

/// Removes leading blanks and tabs in place.
void TrimLeft(std::string* s);
/// Removes trailing blanks and tabs in place.
void TrimRight(std::string* s);
/// Removes leading and trailing blanks and tabs in place.
void Trim(std::string* s);
/// s without its leading and trailing blanks and tabs.
std::string_view Stripped(std::string_view s);

/// Tells whether a and b are equal without regard to the case of A-Z.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

/// s cut to at most n characters (its first n).
std::string CutTo(std::string_view s, size_t n);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_TEXT_HELPERS_H_
