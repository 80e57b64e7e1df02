// The encoding a description file is read in, decided from its texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "library/descriptions/description_file.h"
#include "library/descriptions/file_list.h"
#include "testing/unlisted_lines.h"

namespace kestra {
namespace {

std::unique_ptr<FileList> EmptyList(CodePageSetting code_pages = CodePageSetting()) {
  ListSettings settings;
  settings.CodePages = code_pages;
  auto list = std::make_unique<FileList>(nullptr, settings);
  list->Init("", "", 4);
  return list;
}

// "Игры и утилиты для работы с файлами" and "Программа просмотра
// документов", each with a CR LF.
const char kRussian1251[] =
    "games.txt \xC8\xE3\xF0\xFB \xE8 \xF3\xF2\xE8\xEB\xE8\xF2\xFB \xE4\xEB\xFF "
    "\xF0\xE0\xE1\xEE\xF2\xFB \xF1 \xF4\xE0\xE9\xEB\xE0\xEC\xE8\x04\xC2\r\n"
    "view.exe \xCF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE0 \xEF\xF0\xEE\xF1\xEC\xEE\xF2\xF0\xE0 "
    "\xE4\xEE\xEA\xF3\xEC\xE5\xED\xF2\xEE\xE2\r\n";
const char kRussian866[] =
    "games.txt \x88\xA3\xE0\xEB \xA8 \xE3\xE2\xA8\xAB\xA8\xE2\xEB \xA4\xAB\xEF "
    "\xE0\xA0\xA1\xAE\xE2\xEB \xE1 \xE4\xA0\xA9\xAB\xA0\xAC\xA8\r\n"
    "view.exe \x8F\xE0\xAE\xA3\xE0\xA0\xAC\xAC\xA0 \xAF\xE0\xAE\xE1\xAC\xAE\xE2\xE0\xA0 "
    "\xA4\xAE\xAA\xE3\xAC\xA5\xAD\xE2\xAE\xA2\r\n";

// Under auto a file whose texts are in a code page takes the one they are
// detected in; every other file, and every file under a fixed code page,
// takes the setting's code page (437 under auto).
TEST(DescriptionFileEncoding, CodePageOfEachFile) {
  const CodePage* cp866 = CodePage::Named("866");
  const CodePage* cp1251 = CodePage::Named("1251");
  const CodePage* cp437 = &CodePage::Cp437();
  const CodePageSetting automatic{nullptr, true};
  const CodePageSetting fixed1251{cp1251, false};
  struct Case {
    const char* what;
    CodePageSetting setting;
    std::string bytes;
    const CodePage* page;
  } cases[] = {
      {"auto, 1251 texts", automatic, kRussian1251, cp1251},
      {"auto, 866 texts", automatic, kRussian866, cp866},
      {"auto, plain ascii", automatic, "readme.txt Read me\r\n", cp437},
      {"auto, no file", automatic, "", cp437},
      {"auto, utf-8 texts", automatic, "a.txt \xD0\x98\xD0\xB3\xD1\x80\xD1\x8B\r\n", cp437},
      {"auto, utf-16", automatic, std::string("\xFF\xFE" "a\0 \0\x18\x04\r\0\n\0", 12), cp437},
      {"fixed 1251, 866 texts", fixed1251, kRussian866, cp1251},
      {"fixed 1251, plain ascii", fixed1251, "readme.txt Read me\r\n", cp1251},
      {"default, 1251 texts", CodePageSetting(), kRussian1251, cp437},
  };
  for (const Case& c : cases) {
    auto list = EmptyList(c.setting);
    ReadDescriptionText(c.bytes, list.get());
    EXPECT_EQ(list->DescFile().code_page, c.page) << c.what;
  }
}

TEST(DescriptionFileEncoding, DecidedFromEveryDescriptionText) {
  struct Case {
    const char* what;
    std::string bytes;
    TextEncoding encoding;
  } cases[] = {
      {"no file", "", TextEncoding::kCp437},
      {"plain ascii", "readme.txt Read me\r\n", TextEncoding::kCp437},
      {"byte order mark", "\xEF\xBB\xBFreadme.txt Read me\r\n", TextEncoding::kUtf8},
      {"utf-8 text", "caf.txt caf\xC3\xA9\r\nreadme.txt plain\r\n", TextEncoding::kUtf8},
      {"cp437 text", "caf.txt caf\x82\r\n", TextEncoding::kCp437},
      // Lines of entries that are not in the list count as well.
      {"utf-8 then cp437 line", "a.txt caf\xC3\xA9\r\nb.txt caf\x82\r\n",
       TextEncoding::kCp437},
      // Names and program information are not texts.
      {"cp437 name", "caf\x82.txt plain\r\ncaf.txt caf\xC3\xA9\r\n", TextEncoding::kUtf8},
      {"04h C2h after utf-8", "caf.txt caf\xC3\xA9\x04\xC2\r\n", TextEncoding::kUtf8},
  };
  for (const Case& c : cases) {
    auto list = EmptyList();
    list->OwnDescFile().encoding = TextEncoding::kUtf8;  // a stale value is replaced
    ReadDescriptionText(c.bytes, list.get());
    EXPECT_EQ(list->DescFile().encoding, c.encoding) << c.what;
  }
}

TEST(DescriptionFileEncoding, ALineCutAtItsLimitInsideACharacterStaysUtf8) {
  // 130 two-byte characters run past the line limit; with one ASCII letter
  // more or less before them, one of the two lines is cut inside a
  // character.
  std::string desc;
  for (int i = 0; i < 130; ++i) desc += "\xC3\xA9";
  for (const char* start : {"x.txt ", "x.txt a"}) {
    auto list = EmptyList();
    ReadDescriptionText(start + desc + "\r\n", list.get());
    EXPECT_EQ(list->DescFile().encoding, TextEncoding::kUtf8) << start;
  }
}

TEST(DescriptionFileEncoding, ANewListStartsAsCp437) {
  auto list = EmptyList();
  list->OwnDescFile().encoding = TextEncoding::kUtf8;
  list->Init("", "", 4);
  EXPECT_EQ(list->DescFile().encoding, TextEncoding::kCp437);
}

}  // namespace
}  // namespace kestra

namespace kestra {
namespace {

// No description is cut: 201 characters of UTF-8 or of CP437 come back
// whole, with no warning; only a line over 64 KiB is cut and warned of.
TEST(DescriptionFileEncoding, LongDescriptionsComeBackWhole) {
  std::string e200;
  for (int i = 0; i < 200; ++i) e200 += "\xC3\xA9";
  const struct {
    const char* what;
    std::string bytes;
    bool too_long;
    size_t line_bytes;  // of the line kept for the unlisted entry
  } cases[] = {
      {"200 characters of UTF-8", "\xEF\xBB\xBFx.txt " + e200 + "\r\n", false, 406},
      {"201 characters of UTF-8", "\xEF\xBB\xBFx.txt " + e200 + "\xC3\xA9\r\n", false, 408},
      {"201 bytes of CP437", "x.txt " + std::string(201, '\x82') + "\r\n", false, 207},
      {"300 bytes of CP437", "x.txt " + std::string(300, '\x82') + "\r\n", false, 306},
      {"a line over 64 KiB is cut", "x.txt " + std::string(70000, '\x82') + "\r\n", true,
       65536},
  };
  for (const auto& c : cases) {
    auto list = EmptyList();
    ReadDescriptionText(c.bytes, list.get());
    EXPECT_EQ(list->DescFile().too_long, c.too_long) << c.what;
    ASSERT_EQ(UnlistedLines(list->DescFile()).size(), 1u) << c.what;
    EXPECT_EQ(UnlistedLines(list->DescFile())[0].text.size(), c.line_bytes) << c.what;
  }
}

// A plain ASCII file, or none, takes the encoding setting.
TEST(DescriptionFileEncoding, PlainAsciiTakesTheSetting) {
  ListSettings settings;
  settings.DefaultEncoding = TextEncoding::kUtf8;
  for (const char* bytes : {"", "readme.txt Read me\r\n"}) {
    auto list = std::make_unique<FileList>(nullptr, settings);
    list->Init("", "", 4);
    ReadDescriptionText(bytes, list.get());
    EXPECT_EQ(list->DescFile().encoding, TextEncoding::kUtf8) << bytes;
    EXPECT_EQ(list->DescFile().encoding_basis, EncodingBasis::kDefault) << bytes;
  }
  auto list = std::make_unique<FileList>(nullptr, settings);
  list->Init("", "", 4);
  ReadDescriptionText("caf.txt caf\x82\r\n", list.get());
  EXPECT_EQ(list->DescFile().encoding, TextEncoding::kCp437);
}

}  // namespace
}  // namespace kestra
