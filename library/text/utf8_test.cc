#include "library/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace kestra {
namespace {

struct Utf8Case {
  const char* what;
  std::string bytes;
  bool valid;
  char32_t first;    // what DecodeUtf8Char gives at position 0
  size_t consumed;   // and how far it moves
};

TEST(Utf8, ValidationAndDecodingOfEachKindOfSequence) {
  const Utf8Case cases[] = {
      {"empty", "", true, 0, 0},
      {"ascii", "A", true, U'A', 1},
      {"control", "\x01", true, 0x01, 1},
      {"smallest two-byte", "\xC2\x80", true, 0x80, 2},
      {"e acute", "\xC3\xA9", true, 0xE9, 2},
      {"largest two-byte", "\xDF\xBF", true, 0x7FF, 2},
      {"smallest three-byte", "\xE0\xA0\x80", true, 0x800, 3},
      {"euro", "\xE2\x82\xAC", true, 0x20AC, 3},
      {"last before surrogates", "\xED\x9F\xBF", true, 0xD7FF, 3},
      {"first after surrogates", "\xEE\x80\x80", true, 0xE000, 3},
      {"largest three-byte", "\xEF\xBF\xBF", true, 0xFFFF, 3},
      {"smallest four-byte", "\xF0\x90\x80\x80", true, 0x10000, 4},
      {"emoji", "\xF0\x9F\x98\x80", true, 0x1F600, 4},
      {"largest code point", "\xF4\x8F\xBF\xBF", true, 0x10FFFF, 4},
      // Overlong forms.
      {"overlong C0", "\xC0\x80", false, kInvalidUtf8, 1},
      {"overlong C1", "\xC1\xBF", false, kInvalidUtf8, 1},
      {"overlong three-byte", "\xE0\x80\xAF", false, kInvalidUtf8, 1},
      {"overlong three-byte top", "\xE0\x9F\xBF", false, kInvalidUtf8, 1},
      {"overlong four-byte", "\xF0\x80\x80\xAF", false, kInvalidUtf8, 1},
      {"overlong four-byte top", "\xF0\x8F\xBF\xBF", false, kInvalidUtf8, 1},
      // Surrogates and code points past U+10FFFF.
      {"high surrogate", "\xED\xA0\x80", false, kInvalidUtf8, 1},
      {"low surrogate", "\xED\xBF\xBF", false, kInvalidUtf8, 1},
      {"past 10FFFF", "\xF4\x90\x80\x80", false, kInvalidUtf8, 1},
      {"lead F5", "\xF5\x80\x80\x80", false, kInvalidUtf8, 1},
      {"lead FF", "\xFF", false, kInvalidUtf8, 1},
      // Truncated and broken sequences.
      {"lead alone", "\xC3", false, kInvalidUtf8, 1},
      {"three-byte cut", "\xE2\x82", false, kInvalidUtf8, 1},
      {"four-byte cut", "\xF0\x9F\x98", false, kInvalidUtf8, 1},
      {"cut by ascii", "\xE2\x82" "A", false, kInvalidUtf8, 1},
      {"stray continuation", "\x80", false, kInvalidUtf8, 1},
      {"continuation after valid", "\xC3\xA9\xA9", false, 0xE9, 2},
      {"cp437 e acute", "caf\x82", false, U'c', 1},
  };
  for (const Utf8Case& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.what;
    if (c.bytes.empty()) continue;
    size_t pos = 0;
    EXPECT_EQ(DecodeUtf8Char(c.bytes, &pos), c.first) << c.what;
    EXPECT_EQ(pos, c.consumed) << c.what;
  }
}

TEST(Utf8, DecodingWalksOnAfterAnInvalidByte) {
  const std::string bytes = "\xE2\x82" "A\xC3\xA9";
  size_t pos = 0;
  EXPECT_EQ(DecodeUtf8Char(bytes, &pos), kInvalidUtf8);
  EXPECT_EQ(DecodeUtf8Char(bytes, &pos), kInvalidUtf8);  // the lone 82h
  EXPECT_EQ(DecodeUtf8Char(bytes, &pos), U'A');
  EXPECT_EQ(DecodeUtf8Char(bytes, &pos), 0xE9u);
  EXPECT_EQ(pos, bytes.size());
}

TEST(Utf8, IsAsciiLooksAtEveryByte) {
  // A high byte at each place of a text longer than the eight-byte steps.
  const std::string plain = "abcdefghijklmnopq";
  EXPECT_TRUE(IsAscii(plain));
  EXPECT_TRUE(IsAscii(""));
  EXPECT_TRUE(IsAscii(std::string("\x00\x01\x7F", 3)));
  for (size_t i = 0; i < plain.size(); ++i) {
    std::string text = plain;
    text[i] = '\x80';
    EXPECT_FALSE(IsAscii(text)) << i;
    text[i] = '\xFF';
    EXPECT_FALSE(IsAscii(text)) << i;
  }
}

}  // namespace
}  // namespace kestra
