/*
 * Writes one Russian text in three Cyrillic code pages through CodePage and checks that detection
 * names each page as libuchardet spells it. ASCII, UTF-8 and empty input are checked as well.
 */
#include "library/platform/charset_detection.h"

#include <gtest/gtest.h>

#include <string>

#include "library/text/code_page.h"

namespace kestra {
namespace {

// text in the code page named page_name, each character followed by its
// byte there (ASCII as itself).
std::string InCodePage(std::u32string_view text, const char* page_name) {
  const CodePage* page = CodePage::Named(page_name);
  EXPECT_NE(page, nullptr) << page_name;
  std::string out;
  for (char32_t c : text) {
    // Characters below 80h pass as their own bytes. Others go through EncodeHigh, and a negative
    // result means the page lacks the character, which fails the test.
    const int byte = c < 0x80 ? int(c) : page->EncodeHigh(c);
    EXPECT_GE(byte, 0) << page_name;
    out.push_back(char(byte));
  }
  return out;
}

// Two CRLF-ended lines of Cyrillic words. The same code points serve every code page in the table.
constexpr char32_t kRussian[] =
    U"\u0418\u0433\u0440\u044B \u0438 \u0443\u0442\u0438\u043B\u0438\u0442\u044B "
    U"\u0434\u043B\u044F \u0440\u0430\u0431\u043E\u0442\u044B \u0441 "
    U"\u0444\u0430\u0439\u043B\u0430\u043C\u0438\r\n"
    U"\u041F\u0440\u043E\u0433\u0440\u0430\u043C\u043C\u0430 "
    U"\u043F\u0440\u043E\u0441\u043C\u043E\u0442\u0440\u0430 "
    U"\u0434\u043E\u043A\u0443\u043C\u0435\u043D\u0442\u043E\u0432\r\n";

TEST(CharsetDetectionTest, NamesTheCodePageOfCyrillicTexts) {
  struct Case {
    const char* page;
    const char* detected;
  } cases[] = {
      {"866", "IBM866"},
      {"1251", "WINDOWS-1251"},
      {"koi8-r", "KOI8-R"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DetectCharset(InCodePage(kRussian, c.page)), c.detected) << c.page;
}

TEST(CharsetDetectionTest, PlainAndEmptyTexts) {
  EXPECT_EQ(DetectCharset("plain words\r\n"), "ASCII");
  EXPECT_EQ(DetectCharset("caf\xC3\xA9 cr\xC3\xA8me\r\n"), "UTF-8");
  // An empty buffer is expected to give an empty name, the same result as when no charset is
  // found.
  EXPECT_EQ(DetectCharset(""), "");
}

}  // namespace
}  // namespace kestra
