#include "library/listing/format_str.h"

#include <gtest/gtest.h>

namespace kestra {
namespace {

TEST(FormatStr, FieldsAlignAndCut) {
  struct Case {
    const char* format;
    const char* arg;
    const char* want;
  } cases[] = {
      {"[%s]", "abc", "[abc]"},
      {"[%5s]", "abc", "[  abc]"},
      {"[%-5s]", "abc", "[abc  ]"},
      {"[%3s]", "abcdef", "[def]"},   // right-aligned keeps the last ones
      {"[%-3s]", "abcdef", "[abc]"},  // left-aligned keeps the first ones
      {"[%3s]", "abc", "[abc]"},
      {"[%0s]", "abc", "[]"},
      {"100%%", "x", "100%"},
      {"%d%s", "x", "%dx"},
      {"50% off %s", "now", "50% off now"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatStr(c.format, {c.arg}), c.want) << c.format;
}

TEST(FormatStr, SeveralParametersAndMissingOnes) {
  EXPECT_EQ(FormatStr("%-12s %s %s", {"readme.txt", "1K", "x"}),
            "readme.txt   1K x");
  EXPECT_EQ(FormatStr("%s|%4s|%s", {"a"}), "a|    |");
}

TEST(FormatStr, ResultIsCutToLimit) {
  std::string long_text(300, 'x');
  EXPECT_EQ(FormatStr("%s", {long_text}).size(), 255u);
  EXPECT_EQ(FormatStr("ab%s", {"cdef"}, 4), "abcd");
}

// A line built in a buffer kept from line to line: the text already in
// it stays, and only what is appended counts against the limit.
TEST(AppendFormatStr, AppendsAfterTheTextAndCutsWhatItAppends) {
  std::string line = "+ ";
  AppendFormatStr(&line, "%-4s|%3s", {"ab", "12345"});
  EXPECT_EQ("+ ab  |345", line);
  AppendFormatStr(&line, "[%s]", {"cdef"}, 3);
  EXPECT_EQ("+ ab  |345[cd", line);
  line.clear();
  AppendFormatStr(&line, "%s", {std::string(300, 'x')});
  EXPECT_EQ(std::string(255, 'x'), line);
}

// A text written in place into a line is made the same right-aligned
// field as one appended, and what stood before it stays.
TEST(AlignRightFrom, MakesTheFieldOfWhatWasWrittenInPlace) {
  struct Case {
    const char* text;
    size_t width;
    const char* want;
  } cases[] = {
      {"12", 5, "   12"}, {"12345", 5, "12345"}, {"1234567", 5, "34567"}, {"", 3, "   "},
      {"abc", 0, ""},
  };
  for (const Case& c : cases) {
    std::string in_place = "> ";
    const size_t start = in_place.size();
    in_place += c.text;
    AlignRightFrom(&in_place, start, c.width);
    EXPECT_EQ(std::string("> ") + c.want, in_place) << c.text << " in " << c.width;
    std::string appended = "> ";
    AppendRightField(&appended, c.text, c.width);
    EXPECT_EQ(in_place, appended) << c.text << " in " << c.width;
  }
}

}  // namespace
}  // namespace kestra
