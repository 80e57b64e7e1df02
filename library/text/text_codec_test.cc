/*
 * Tests the codec's round trips against the full CP437 table and against hand-picked UTF-8 inputs,
 * valid and invalid. Each case decodes bytes, encodes the result back and checks that the bytes
 * return unchanged, and checks that CanHold agrees with whether EncodeText succeeds. The display
 * tests check two things: every control byte and escaped byte shows as a CP437 glyph, whichever
 * encoding produced it, and C1 controls, surrogates and out-of-range values show as U+FFFD. The
 * conversion tests check that characters the target lacks are dropped, not replaced.
 */
#include "library/text/text_codec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kestra {
namespace {

// The characters of bytes 80h-FFh in code page 437, in byte order.
const std::u32string kCp437High =
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";

// How bytes 00h-1Fh show: their glyphs, 00h as a blank.
const char kControlGlyphs[] =
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";

// Bytes 00h-FFh in order, so index b holds byte b.
std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

TEST(TextCodec, EveryCp437ByteToItsCharacterAndBack) {
  std::u32string expected;
  for (char32_t c = 0; c < 0x80; ++c) expected.push_back(c);
  expected += kCp437High;
  // 128 ASCII characters plus the 128 listed ones; a wrong table length would shift every later
  // expectation.
  ASSERT_EQ(expected.size(), 256u);

  const std::string bytes = AllBytes();
  const std::u32string decoded = DecodeText(bytes, TextEncoding::kCp437, CodePage::Cp437());
  EXPECT_EQ(decoded, expected);
  // Compares an optional with a string, so the check fails if EncodeText returns nothing.
  EXPECT_EQ(EncodeText(decoded, TextEncoding::kCp437, CodePage::Cp437()), bytes);
  for (int b = 0x80; b < 256; ++b)
    EXPECT_TRUE(CanHold(kCp437High[b - 0x80], TextEncoding::kCp437, CodePage::Cp437())) << b;
}

TEST(TextCodec, ControlBytesShowAsTheirGlyphs) {
  std::string controls;
  for (int b = 0; b < 0x20; ++b) controls.push_back(static_cast<char>(b));
  controls.push_back('\x7F');
  // 7Fh is appended after the 32 control bytes, so its glyph ⌂ follows the 32 glyphs.
  const std::string shown = std::string(kControlGlyphs) + "⌂";
  // The same glyphs whichever encoding the text is in.
  EXPECT_EQ(ToDisplayUtf8(DecodeText(controls, TextEncoding::kCp437, CodePage::Cp437())), shown);
  // Control bytes are valid UTF-8, so this path also decodes them as themselves.
  EXPECT_EQ(ToDisplayUtf8(DecodeText(controls, TextEncoding::kUtf8, CodePage::Cp437())), shown);
  EXPECT_EQ(ToDisplayUtf8(DecodeName(controls, CodePage::Cp437())), shown);
}

TEST(TextCodec, Utf8TextsDecodeAndEncodeBack) {
  struct Case {
    const char* what;
    std::string bytes;
    std::u32string chars;
  } cases[] = {
      {"ascii", "plain text", U"plain text"},
      {"accents", "Franz\xC3\xB6sische Notizen \xE2\x80\x93 Entwurf",
       U"Französische Notizen – Entwurf"},
      {"wide and emoji", "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80", U"日本 😀"},
      {"combining", "e\xCC\x81", U"e\u0301"},
      // Bytes of invalid sequences become escaped bytes, one each.
      {"cp437 byte", "caf\x82", std::u32string{U'c', U'a', U'f', 0xDC82}},
      {"overlong", "\xC0\xAF", std::u32string{0xDCC0, 0xDCAF}},
      {"surrogate", "\xED\xA0\x80", std::u32string{0xDCED, 0xDCA0, 0xDC80}},
      {"truncated", "ab\xE2\x82", std::u32string{U'a', U'b', 0xDCE2, 0xDC82}},
      {"truncated then valid", "\xF0\x9F\xC3\xA9", std::u32string{0xDCF0, 0xDC9F, U'é'}},
  };
  // Each case is checked in both directions: decoding must give chars, and encoding chars must
  // give the original bytes, invalid ones included.
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeText(c.bytes, TextEncoding::kUtf8, CodePage::Cp437()), c.chars) << c.what;
    EXPECT_EQ(EncodeText(c.chars, TextEncoding::kUtf8, CodePage::Cp437()), c.bytes) << c.what;
  }
}

TEST(TextCodec, EscapedBytesShowAsCp437Glyphs) {
  EXPECT_EQ(ToDisplayUtf8(DecodeText("caf\x82 \xB0", TextEncoding::kUtf8, CodePage::Cp437())),
            "café ░");
  // 80h and FFh are the ends of the escaped range; DC7F and DD00 lie just outside it.
  EXPECT_TRUE(IsEscapedByte(EscapeByte(0x80)));
  EXPECT_TRUE(IsEscapedByte(EscapeByte(0xFF)));
  EXPECT_FALSE(IsEscapedByte(0xDC7F));
  EXPECT_FALSE(IsEscapedByte(0xDD00));
  EXPECT_EQ(EscapedByteValue(EscapeByte(0xC3)), 0xC3);
}

TEST(TextCodec, NamesAreUtf8WhenValidElseCp437) {
  struct Case {
    std::string name;
    TextEncoding encoding;
    std::u32string chars;
  } cases[] = {
      {"readme.txt", TextEncoding::kUtf8, U"readme.txt"},
      {"caf\xC3\xA9.txt", TextEncoding::kUtf8, U"café.txt"},
      {"\xC3\x9C" "bersicht 2024.pdf", TextEncoding::kUtf8, U"Übersicht 2024.pdf"},
      {"caf\x82.txt", TextEncoding::kCp437, U"café.txt"},
      // One invalid byte makes the whole name CP437, its valid pair too.
      {"\xC3\xA9\x82", TextEncoding::kCp437, U"├⌐é"},
      {"\xE2\x82", TextEncoding::kCp437, U"Γé"},
  };
  // Encoding with the encoding NameEncoding chose must reproduce the name; encoding a code-page
  // name as UTF-8 would not.
  for (const Case& c : cases) {
    EXPECT_EQ(NameEncoding(c.name), c.encoding) << c.name;
    EXPECT_EQ(DecodeName(c.name, CodePage::Cp437()), c.chars) << c.name;
    EXPECT_EQ(EncodeText(DecodeName(c.name, CodePage::Cp437()), NameEncoding(c.name), CodePage::Cp437()), c.name);
  }
}

TEST(TextCodec, CharactersAnEncodingCannotHoldAreRefused) {
  struct Case {
    const char* what;
    std::u32string chars;
    TextEncoding encoding;
    std::optional<std::string> bytes;
  } cases[] = {
      {"e acute", U"café", TextEncoding::kCp437, "caf\x82"},
      {"box and nbsp", U"╬\u00A0", TextEncoding::kCp437, "\xCE\xFF"},
      {"euro", U"5 €", TextEncoding::kCp437, std::nullopt},
      {"cjk", U"日本", TextEncoding::kCp437, std::nullopt},
      // Glyphs that only show control bytes would write those bytes (♪ is
      // CR, ◙ LF, ♦ the 04h that starts program information).
      {"note", U"a♪", TextEncoding::kCp437, std::nullopt},
      {"diamond", U"♦", TextEncoding::kCp437, std::nullopt},
      {"pilcrow", U"¶", TextEncoding::kCp437, std::nullopt},
      {"house", U"⌂", TextEncoding::kCp437, std::nullopt},
      {"control character", U"a\u0001b", TextEncoding::kCp437, "a\x01" "b"},
      {"escaped byte", std::u32string{0xDC82}, TextEncoding::kCp437, "\x82"},
      {"euro utf8", U"5 €", TextEncoding::kUtf8, "5 \xE2\x82\xAC"},
      {"note utf8", U"♪", TextEncoding::kUtf8, "\xE2\x99\xAA"},
      {"lone surrogate", std::u32string{U'a', 0xD800}, TextEncoding::kUtf8, std::nullopt},
      {"past 10FFFF", std::u32string(1, char32_t(0x110000)), TextEncoding::kUtf8,
       std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeText(c.chars, c.encoding, CodePage::Cp437()), c.bytes) << c.what;
    // CanHold takes one character, so it is checked only where a case has exactly one; then
    // holding must match EncodeText giving bytes.
    if (c.chars.size() == 1) {
      EXPECT_EQ(CanHold(c.chars[0], c.encoding, CodePage::Cp437()), c.bytes.has_value()) << c.what;
    }
  }
}

TEST(TextCodec, ConversionDropsWhatTheTargetLacks) {
  // é is held and becomes 82h, while € is not in the page and is dropped, leaving "caf\x82 5".
  EXPECT_EQ(ConvertText("caf\xC3\xA9 5\xE2\x82\xAC", TextEncoding::kUtf8, CodePage::Cp437(),
                        TextEncoding::kCp437, CodePage::Cp437()),
            "caf\x82 5");
  // From code page to UTF-8, 82h becomes é as two bytes, and the control byte 01h is held and
  // passes through.
  EXPECT_EQ(ConvertText("caf\x82\x01", TextEncoding::kCp437, CodePage::Cp437(), TextEncoding::kUtf8, CodePage::Cp437()),
            "caf\xC3\xA9\x01");
  // All ASCII, so the bytes come back as they are, without decoding.
  EXPECT_EQ(ConvertText("plain", TextEncoding::kCp437, CodePage::Cp437(), TextEncoding::kUtf8, CodePage::Cp437()),
            "plain");
  // ♪ is refused by the code page, so the whole text drops to empty.
  EXPECT_EQ(ConvertText("\xE2\x99\xAA", TextEncoding::kUtf8, CodePage::Cp437(), TextEncoding::kCp437, CodePage::Cp437()),
            "");
}

TEST(TextCodec, NothingShownIsAControlCode) {
  struct Case {
    char32_t c;
    char32_t shown;
  } cases[] = {
      {0x00, U' '},      {0x01, U'☺'},      {0x1B, U'←'},    {0x7F, U'⌂'},
      {0x80, 0xFFFD},    {0x9B, 0xFFFD},    {0xA0, 0xA0},    {U'é', U'é'},
      {0xDC82, U'é'},    {0xD800, 0xFFFD},  {0x110000, 0xFFFD},
      {U'日', U'日'},    {U'A', U'A'},
  };
  // The value is printed in hex so that a failing code point can be found among the cases.
  for (const Case& c : cases) EXPECT_EQ(DisplayChar(c.c), c.shown) << std::hex << uint32_t(c.c);
}

}  // namespace
}  // namespace kestra
