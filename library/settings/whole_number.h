// Reads a whole number from a settings value or a command-line argument,
// in the one form both take.
#ifndef KESTRA_LIBRARY_WHOLE_NUMBER_H_
#define KESTRA_LIBRARY_WHOLE_NUMBER_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestra {

/// The number text holds: optional leading blanks, an optional sign, then
/// decimal digits or "$" and hexadecimal digits (either case), and nothing
/// else. Nothing when text is not wholly such a number or its value lies
/// outside lowest..highest; a long run of digits cannot overflow.
std::optional<int64_t> ParseWholeNumber(std::string_view text, int64_t lowest,
                                        int64_t highest);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_WHOLE_NUMBER_H_
