#include "library/text/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace kestra {
namespace {

TEST(FileFormOf, TheMarkDecides) {
  EXPECT_EQ(FileFormOf("\xFF\xFE" "a\0"), FileForm::kUtf16Le);
  EXPECT_EQ(FileFormOf("\xFE\xFF\0a"), FileForm::kUtf16Be);
  EXPECT_EQ(FileFormOf("\xEF\xBB\xBF" "a"), FileForm::kBytes);
  EXPECT_EQ(FileFormOf("\xFF"), FileForm::kBytes);
  EXPECT_EQ(FileFormOf(""), FileForm::kBytes);
  EXPECT_EQ(FileFormMark(FileForm::kUtf16Be), "\xFE\xFF");
  EXPECT_EQ(FileFormMark(FileForm::kBytes), "");
}

TEST(Utf16, BothByteOrdersToUtf8AndBack) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string le;
    std::string be;
    std::string utf8;
    std::string odd;
  } cases[] = {
      {"ASCII and CR LF", "a\0\r\0\n\0"s, "\0a\0\r\0\n"s, "a\r\n", ""},
      {"Cyrillic", "\x1F\x04\x40\x04"s, "\x04\x1F\x04\x40"s, "\xD0\x9F\xD1\x80", ""},
      {"a pair", "\x3D\xD8\x00\xDE"s, "\xD8\x3D\xDE\x00"s, "\xF0\x9F\x98\x80", ""},
      {"lone high surrogate", "\x3D\xD8" "a\0"s, "\xD8\x3D\0a"s, "\xED\xA0\xBD" "a", ""},
      {"lone low surrogate", "\x00\xDE"s, "\xDE\x00"s, "\xED\xB8\x80", ""},
      {"NUL and U+FFFF", "\0\0\xFF\xFF"s, "\0\0\xFF\xFF"s, "\0\xEF\xBF\xBF"s, ""},
      {"odd last byte", "a\0\x07"s, "\0a\x07"s, "a", "\x07"},
  };
  for (const Case& c : cases) {
    std::string odd = "x";
    EXPECT_EQ(Utf16ToUtf8(c.le, false, &odd), c.utf8) << c.what;
    EXPECT_EQ(odd, c.odd) << c.what;
    EXPECT_EQ(Utf16ToUtf8(c.be, true, &odd), c.utf8) << c.what;
    EXPECT_EQ(odd, c.odd) << c.what;
    const size_t even = c.le.size() - c.odd.size();
    EXPECT_EQ(Utf8ToUtf16(c.utf8, false), c.le.substr(0, even)) << c.what;
    EXPECT_EQ(Utf8ToUtf16(c.utf8, true), c.be.substr(0, even)) << c.what;
  }
}

TEST(Utf16, ABrokenUtf8ByteIsWrittenAsItShows) {
  // 82h shows as é (U+00E9) in CP437.
  EXPECT_EQ(Utf8ToUtf16("caf\x82", false), std::string("c\0a\0f\0\xE9\0", 8));
}

}  // namespace
}  // namespace kestra
