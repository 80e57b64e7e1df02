#include "library/text/code_page.h"

#include <gtest/gtest.h>

#include <string>

#include "library/settings.h"
#include "library/text/text_codec.h"
#include "library/text/text_search.h"

namespace kestra {
namespace {

// Restores code page 437 after a test that changes the active one.
class CodePageTest : public ::testing::Test {
 protected:
  ~CodePageTest() override { SetActiveCodePage(CodePage::Cp437()); }
};

TEST_F(CodePageTest, NamedByNumberOrName) {
  struct Case {
    const char* value;
    unsigned char byte;
    char32_t decoded;  // 0 when the value names no code page
  } cases[] = {
      {"437", 0x82, U'\u00E9'},       {"866", 0x8F, U'\u041F'},
      {"1251", 0xCF, U'\u041F'},      {"koi8-r", 0xF0, U'\u041F'},
      {"KOI8-R", 0xF0, U'\u041F'},    {"cp850", 0x82, U'\u00E9'},
      {"1252", 0x80, U'\u20AC'},      {"no-such-page", 0, 0},
      {"utf-8", 0, 0},                {"gbk", 0, 0},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    const CodePage* page = CodePage::Named(c.value);
    if (c.decoded == 0) {
      EXPECT_EQ(page, nullptr) << c.value;
      continue;
    }
    ASSERT_NE(page, nullptr) << c.value;
    EXPECT_EQ(page->DecodeHigh(c.byte), c.decoded) << c.value;
    EXPECT_EQ(page->EncodeHigh(c.decoded), c.byte) << c.value;
  }
  EXPECT_EQ(CodePage::Named("1251"), CodePage::Named("1251"));  // built once
}

TEST_F(CodePageTest, UndefinedBytesStandForThemselves) {
  const CodePage* page = CodePage::Named("1251");
  ASSERT_NE(page, nullptr);
  // 98h is undefined in code page 1251.
  EXPECT_EQ(page->DecodeHigh(0x98), EscapeByte(0x98));
  EXPECT_EQ(page->EncodeHigh(EscapeByte(0x98)), 0x98);
  EXPECT_EQ(DisplayChar(page->DecodeHigh(0x98)), U'\u00FF');  // its CP437 glyph
  EXPECT_EQ(page->EncodeHigh(U'\u00E9'), -1);  // é is not in 1251
}

TEST_F(CodePageTest, TextsThatAreNotUtf8ReadInTheActiveCodePage) {
  SetActiveCodePage(*CodePage::Named("866"));
  // "Привет" in code page 866, with a control byte and an ASCII word.
  const std::string bytes = "\x8F\xE0\xA8\xA2\xA5\xE2\x01 ok";
  EXPECT_EQ(DecodeText(bytes, TextEncoding::kCp437), U"\u041F\u0440\u0438\u0432\u0435\u0442\u0001 ok");
  EXPECT_EQ(EncodeText(U"\u041F\u0440\u0438\u0432\u0435\u0442\u0001 ok", TextEncoding::kCp437),
            bytes);
  EXPECT_EQ(EncodeText(U"\u00E9", TextEncoding::kCp437), std::nullopt);
  // A name that is not UTF-8 is read in the code page too.
  EXPECT_EQ(DecodeName("\x8F.txt"), U"\u041F.txt");
  // A search text in UTF-8 finds the word in the code page's bytes.
  const TextNeedle needle("\xD0\x9F\xD1\x80\xD0\xB8", TextEncoding::kUtf8);  // "При"
  EXPECT_TRUE(needle.FoundIn(bytes, TextEncoding::kCp437));
  SetActiveCodePage(CodePage::Cp437());
  EXPECT_FALSE(needle.FoundIn(bytes, TextEncoding::kCp437));
}

TEST_F(CodePageTest, TheSettingChoosesOrSaysItIsUnknown) {
  struct Case {
    const char* ini;
    const char* message;
    char32_t decoded_8f;
  } cases[] = {
      {"", "", U'\u00C5'},
      {"[GeneralDisplay]\ncodepage=866\n", "", U'\u041F'},
      {"[GeneralDisplay]\ncodepage=Martian\n", "Unknown code page Martian; 437 is used.",
       U'\u00C5'},
  };
  for (const Case& c : cases) {
    SettingsStore store;
    store.ReadText(c.ini, "KESTRA.INI", nullptr);
    EXPECT_EQ(ApplyCodePageSetting(store), c.message) << c.ini;
    EXPECT_EQ(DecodeText("\x8F", TextEncoding::kCp437), std::u32string(1, c.decoded_8f))
        << c.ini;
  }
}

}  // namespace
}  // namespace kestra
