#include "library/text/code_page.h"

#include <gtest/gtest.h>

#include <string>

#include "library/settings/settings.h"
#include "library/text/text_codec.h"
#include "library/text/text_search.h"

namespace kestra {
namespace {

TEST(CodePageTest, NamedByNumberOrName) {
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

TEST(CodePageTest, UndefinedBytesStandForThemselves) {
  const CodePage* page = CodePage::Named("1251");
  ASSERT_NE(page, nullptr);
  // 98h is undefined in code page 1251.
  EXPECT_EQ(page->DecodeHigh(0x98), EscapeByte(0x98));
  EXPECT_EQ(page->EncodeHigh(EscapeByte(0x98)), 0x98);
  EXPECT_EQ(DisplayChar(page->DecodeHigh(0x98)), U'\u00FF');  // its CP437 glyph
  EXPECT_EQ(page->EncodeHigh(U'\u00E9'), -1);  // é is not in 1251
}

TEST(CodePageTest, TextsThatAreNotUtf8ReadInTheCodePageGiven) {
  const CodePage& cp866 = *CodePage::Named("866");
  // "Привет" in code page 866, with a control byte and an ASCII word.
  const std::string bytes = "\x8F\xE0\xA8\xA2\xA5\xE2\x01 ok";
  const std::u32string chars = U"\u041F\u0440\u0438\u0432\u0435\u0442\u0001 ok";
  EXPECT_EQ(DecodeText(bytes, TextEncoding::kCp437, cp866), chars);
  EXPECT_EQ(EncodeText(chars, TextEncoding::kCp437, cp866), bytes);
  EXPECT_EQ(EncodeText(U"\u00E9", TextEncoding::kCp437, cp866), std::nullopt);
  EXPECT_TRUE(CanHold(U'\u041F', TextEncoding::kCp437, cp866));
  EXPECT_FALSE(CanHold(U'\u041F', TextEncoding::kCp437, CodePage::Cp437()));
  // The same bytes in code page 437.
  EXPECT_EQ(DecodeText("\x8F\xE0", TextEncoding::kCp437, CodePage::Cp437()), U"\u00C5\u03B1");
  // A name that is not UTF-8 is read in the code page given; a UTF-8 name
  // whatever the code page.
  EXPECT_EQ(DecodeName("\x8F.txt", cp866), U"\u041F.txt");
  EXPECT_EQ(DecodeName("\x8F.txt", CodePage::Cp437()), U"\u00C5.txt");
  EXPECT_EQ(DecodeName("\xD0\x9F.txt", cp866), U"\u041F.txt");
  // A search text in UTF-8 finds the word in the code page's bytes only.
  const TextNeedle needle("\xD0\x9F\xD1\x80\xD0\xB8", TextEncoding::kUtf8, CodePage::Cp437());  // "При"
  EXPECT_TRUE(needle.FoundIn(bytes, TextEncoding::kCp437, cp866));
  EXPECT_FALSE(needle.FoundIn(bytes, TextEncoding::kCp437, CodePage::Cp437()));
}

TEST(CodePageTest, ConvertingBetweenCodePages) {
  const CodePage& cp866 = *CodePage::Named("866");
  const CodePage& cp1251 = *CodePage::Named("1251");
  // "Пé" from 1251 to 866: the é is dropped, П moves to its 866 byte.
  EXPECT_EQ(ConvertText("\xCF\xE9 x", TextEncoding::kCp437, cp1251, TextEncoding::kCp437, cp866),
            "\x8F\xA9 x");
  EXPECT_EQ(ConvertText("\xCF x", TextEncoding::kCp437, cp1251, TextEncoding::kUtf8, cp866),
            "\xD0\x9F x");
  EXPECT_EQ(ConvertText("\xCF x", TextEncoding::kCp437, cp1251, TextEncoding::kCp437,
                        CodePage::Cp437()),
            " x");
  EXPECT_EQ(ConvertText("\xCF x", TextEncoding::kCp437, cp1251, TextEncoding::kCp437, cp1251),
            "\xCF x");
}

TEST(CodePageTest, TheSettingChoosesOrSaysItIsUnknown) {
  struct Case {
    const char* ini;
    const char* message;
    bool automatic;
    char32_t decoded_8f;  // byte 8Fh in the fixed code page
  } cases[] = {
      {"", "", false, U'\u00C5'},
      {"[GeneralDisplay]\ncodepage=866\n", "", false, U'\u041F'},
      {"[GeneralDisplay]\ncodepage=koi8-r\n", "", false, U'\u2590'},
      {"[GeneralDisplay]\ncodepage=auto\n", "", true, U'\u00C5'},
      {"[GeneralDisplay]\ncodepage=AUTO\n", "", true, U'\u00C5'},
      {"[GeneralDisplay]\ncodepage=Martian\n", "Unknown code page Martian; 437 is used.", false,
       U'\u00C5'},
      {"[GeneralDisplay]\ncodepage=utf-8\n", "Unknown code page utf-8; 437 is used.", false,
       U'\u00C5'},
      {"[GeneralDisplay]\ncodepage=\n", "Unknown code page ; 437 is used.", false, U'\u00C5'},
  };
  for (const Case& c : cases) {
    SettingsStore store;
    store.ReadText(c.ini, "KESTRA.INI", nullptr);
    CodePageSetting setting;
    setting.automatic = !c.automatic;  // the read sets every field
    EXPECT_EQ(ReadCodePageSetting(store, &setting), c.message) << c.ini;
    EXPECT_EQ(setting.automatic, c.automatic) << c.ini;
    EXPECT_EQ(setting.Fixed().DecodeHigh(0x8F), c.decoded_8f) << c.ini;
  }
}

// Texts in a code page, each character by its byte there (ASCII as itself).
std::string InCodePage(std::u32string_view text, const CodePage& page) {
  std::string out;
  for (char32_t c : text) out.push_back(char(c < 0x80 ? int(c) : page.EncodeHigh(c)));
  return out;
}

TEST(CodePageTest, DetectionNamesSingleByteCodePagesOnly) {
  const std::u32string russian =
      U"\u0418\u0433\u0440\u044B \u0438 \u0443\u0442\u0438\u043B\u0438\u0442\u044B\r\n"
      U"\u041F\u0440\u043E\u0433\u0440\u0430\u043C\u043C\u0430 "
      U"\u043F\u0440\u043E\u0441\u043C\u043E\u0442\u0440\u0430\r\n";
  const CodePage& cp866 = *CodePage::Named("866");
  const CodePage& cp1251 = *CodePage::Named("1251");
  EXPECT_EQ(&DetectCodePage(InCodePage(russian, cp866)), &cp866);
  EXPECT_EQ(&DetectCodePage(InCodePage(russian, cp1251)), &cp1251);
  // UTF-8 is no single-byte code page, and an empty text names none.
  EXPECT_EQ(&DetectCodePage("\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B \xD0\xB8\r\n"), &CodePage::Cp437());
  EXPECT_EQ(&DetectCodePage(""), &CodePage::Cp437());
}

}  // namespace
}  // namespace kestra
