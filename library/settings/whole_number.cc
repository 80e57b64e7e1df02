#include "library/settings/whole_number.h"

namespace kestra {

std::optional<int64_t> ParseWholeNumber(std::string_view text, int64_t lowest,
                                        int64_t highest) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  // Past this magnitude every value the callers take is out of range; the
  // digits after it are still checked, but the value stops growing.
  constexpr int64_t kLimit = int64_t(1) << 40;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    if (magnitude <= kLimit) magnitude = magnitude * base + digit;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value < lowest || value > highest) return std::nullopt;
  return value;
}

}  // namespace kestra
