// Matches arbitrary names against arbitrary patterns: the first byte tells
// where the pattern ends.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "library/platform/wildcard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t split = data[0] % size;
  const std::string_view all(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string_view pattern = all.substr(0, split);
  const std::string_view name = all.substr(split < all.size() ? split : all.size());
  kestra::MatchesPattern(pattern, name);
  // "*" matches everything, and a pattern always matches itself when it
  // holds no wildcard.
  if (!kestra::MatchesPattern("*", name)) __builtin_trap();
  if (pattern.find_first_of("*?") == std::string_view::npos &&
      !kestra::MatchesPattern(pattern, pattern))
    __builtin_trap();
  return 0;
}
