// The encoding a description file is read in, decided from its texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "library/description_file.h"
#include "library/file_list.h"

namespace kestra {
namespace {

std::unique_ptr<FileList> EmptyList() {
  auto list = std::make_unique<FileList>(nullptr, ListSettings());
  list->Init("", "", 4);
  return list;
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
    list->DescEncoding = TextEncoding::kUtf8;  // a stale value is replaced
    ReadDescriptionText(c.bytes, list.get());
    EXPECT_EQ(list->DescEncoding, c.encoding) << c.what;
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
    EXPECT_EQ(list->DescEncoding, TextEncoding::kUtf8) << start;
  }
}

TEST(DescriptionFileEncoding, ANewListStartsAsCp437) {
  auto list = EmptyList();
  list->DescEncoding = TextEncoding::kUtf8;
  list->Init("", "", 4);
  EXPECT_EQ(list->DescEncoding, TextEncoding::kCp437);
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
    EXPECT_EQ(list->DescTooLong, c.too_long) << c.what;
    ASSERT_EQ(list->UnlistedLines.size(), 1u) << c.what;
    EXPECT_EQ(list->UnlistedLines[0].text.size(), c.line_bytes) << c.what;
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
    EXPECT_EQ(list->DescEncoding, TextEncoding::kUtf8) << bytes;
    EXPECT_EQ(list->DescEncodingBasis, EncodingBasis::kDefault) << bytes;
  }
  auto list = std::make_unique<FileList>(nullptr, settings);
  list->Init("", "", 4);
  ReadDescriptionText("caf.txt caf\x82\r\n", list.get());
  EXPECT_EQ(list->DescEncoding, TextEncoding::kCp437);
}

}  // namespace
}  // namespace kestra
