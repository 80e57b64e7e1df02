#include "library/text_helpers.h"

#include <gtest/gtest.h>

namespace kestra {
namespace {

TEST(TextHelpers, CaseFoldingTouchesOnlyAsciiLetters) {
  // 84h is the code-page letter a-umlaut; it must stay as it is.
  const std::string mixed = "Ab1!\x84z[`{@";
  EXPECT_EQ(UpperCopy(mixed), "AB1!\x84Z[`{@");
  EXPECT_EQ(LowerCopy(mixed), "ab1!\x84z[`{@");
  std::string s = mixed;
  UpperInPlace(&s);
  EXPECT_EQ(s, UpperCopy(mixed));
  LowerInPlace(&s);
  EXPECT_EQ(s, LowerCopy(mixed));
  for (char c : std::string("0;.-_ \t\x84\x8e"))
    EXPECT_EQ(LoCase(c), c) << int(c);
  EXPECT_EQ(LoCase('Q'), 'q');
}

TEST(TextHelpers, TrimRemovesBlanksAndTabsOnly) {
  struct Case {
    const char* in;
    const char* left;
    const char* right;
  } cases[] = {
      {" \t \t", "", ""},
      {"", "", ""},
      {"\t a b \t", "a b \t", "\t a b"},
      {"\r x \n", "\r x \n", "\r x \n"},
  };
  for (const Case& c : cases) {
    std::string l = c.in, r = c.in;
    TrimLeft(&l);
    TrimRight(&r);
    EXPECT_EQ(l, c.left) << c.in;
    EXPECT_EQ(r, c.right) << c.in;
  }
}

TEST(TextHelpers, FillAndCompare) {
  EXPECT_EQ(FillStr('x', 0), "");
  EXPECT_EQ(FillStr('-', 3), "---");
  EXPECT_TRUE(EqualsIgnoringCase("DESCRIPT.ION", "descript.Ion"));
  EXPECT_FALSE(EqualsIgnoringCase("a", "ab"));
  EXPECT_FALSE(EqualsIgnoringCase("\x84", "\x8e"));  // no code-page folding
}

}  // namespace
}  // namespace kestra
