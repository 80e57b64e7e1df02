#include "library/settings/whole_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace kestra {
namespace {

TEST(WholeNumberTest, FormsAndRange) {
  constexpr int64_t kNone = INT64_MIN;  // stands for "not a number"
  struct Case {
    const char* text;
    int64_t lowest, highest;
    int64_t want;
  } cases[] = {
      {"12", -32768, 32767, 12},
      {"  12", -32768, 32767, 12},
      {"+12", -32768, 32767, 12},
      {"-5", -32768, 32767, -5},
      {"$1f", -32768, 32767, 31},
      {"$1F", -32768, 32767, 31},
      {"-$10", -32768, 32767, -16},
      {"007", -32768, 32767, 7},
      {"000000000000000000000000001", -32768, 32767, 1},
      // The bounds are inclusive.
      {"32767", -32768, 32767, 32767},
      {"32768", -32768, 32767, kNone},
      {"-32768", -32768, 32767, -32768},
      {"-32769", -32768, 32767, kNone},
      {"$7fff", -32768, 32767, 32767},
      {"$8000", -32768, 32767, kNone},
      {"2147483647", INT32_MIN, INT32_MAX, INT32_MAX},
      {"2147483648", INT32_MIN, INT32_MAX, kNone},
      {"-2147483648", INT32_MIN, INT32_MAX, INT32_MIN},
      // Long runs of digits are out of range, never a wrapped value.
      {"99999999999999999999999999", INT32_MIN, INT32_MAX, kNone},
      {"-$ffffffffffffffffff", INT32_MIN, INT32_MAX, kNone},
      {"18446744073709551617", INT32_MIN, INT32_MAX, kNone},
      // Anything but the one form is no number.
      {"", -32768, 32767, kNone},
      {"   ", -32768, 32767, kNone},
      {"+", -32768, 32767, kNone},
      {"-", -32768, 32767, kNone},
      {"$", -32768, 32767, kNone},
      {"12abc", -32768, 32767, kNone},
      {"12 ", -32768, 32767, kNone},
      {"1 2", -32768, 32767, kNone},
      {"0x10", -32768, 32767, kNone},
      {"$g", -32768, 32767, kNone},
      {"- 5", -32768, 32767, kNone},
      {"\t5", -32768, 32767, kNone},
      {"1f", -32768, 32767, kNone},
  };
  for (const Case& c : cases) {
    const std::optional<int64_t> got = ParseWholeNumber(c.text, c.lowest, c.highest);
    if (c.want == kNone) {
      EXPECT_FALSE(got.has_value()) << '"' << c.text << "\" gave " << got.value_or(0);
    } else {
      ASSERT_TRUE(got.has_value()) << '"' << c.text << '"';
      EXPECT_EQ(*got, c.want) << '"' << c.text << '"';
    }
  }
}

}  // namespace
}  // namespace kestra
