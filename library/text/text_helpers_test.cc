#include "library/text/text_helpers.h"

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

// Texts of eight bytes and more are compared a word at a time: a letter's
// two cases match in any place, and no other pair of bytes does, the
// neighbours of the letters ("@[`{") and bytes 80h-FFh among them.
TEST(TextHelpers, LongTextsCompareIgnoringCaseInEveryPlace) {
  const std::string lower = "a longer name.txt with\xe4 bytes";
  for (size_t i = 0; i < lower.size(); ++i) {
    std::string raised = lower;
    raised[i] = UpCase(raised[i]);
    EXPECT_TRUE(EqualsIgnoringCase(lower, raised)) << i;
  }
  struct Case {
    char a;
    char b;
  } differ[] = {{'@', '`'}, {'[', '{'}, {'a', 'b'}, {'\xc1', '\xe1'}, {'Z', '\xfa'},
                {'\x80', '\xa0'}};
  for (const Case& c : differ) {
    for (size_t at : {0, 7, 8, 15, 16}) {
      std::string x(17, 'q');
      std::string y = x;
      x[at] = c.a;
      y[at] = c.b;
      EXPECT_FALSE(EqualsIgnoringCase(x, y)) << int(c.a) << " " << int(c.b) << " at " << at;
    }
  }
  EXPECT_EQ(LowerAsciiWord(0x415a405b607a7bc1ull), 0x617a405b607a7bc1ull);
}

}  // namespace
}  // namespace kestra
