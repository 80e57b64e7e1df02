/*
 * Checks the CP437 tables in both directions. Bytes 01h-FFh map to distinct glyphs that map back
 * and are never terminal control codes. Chosen bytes must give known glyphs, code points outside
 * the set give -1, and text converts to UTF-8.
 */
#include "library/platform/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kestra {
namespace {

TEST(Cp437, EveryByteRoundTripsThroughItsGlyph) {
  std::set<char32_t> seen;
  // Byte 00h is left out because it maps to U+0020, which belongs to byte 20h and so maps back to
  // 20h.
  for (int byte = 1; byte < 256; ++byte) {
    const char32_t glyph = Cp437ToUnicode(static_cast<unsigned char>(byte));
    EXPECT_EQ(UnicodeToCp437(glyph), byte) << std::hex << byte;
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph used twice: " << std::hex << byte;
    // No byte reaches the terminal as a control code.
    EXPECT_FALSE(glyph < 0x20 || glyph == 0x7F || (glyph >= 0x80 && glyph < 0xA0))
        << std::hex << byte;
  }
  EXPECT_EQ(Cp437ToUnicode(0x00), U' ');
}

TEST(Cp437, KnownCharacters) {
  struct Case {
    unsigned char byte;
    char32_t glyph;
  } cases[] = {
      {0x01, U'\u263A'}, {0x0F, U'\u263C'}, {0x10, U'\u25BA'}, {0x1F, U'\u25BC'},
      {0x41, U'A'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x84, U'\u00E4'},
      {0x9C, U'\u00A3'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'}, {0xC9, U'\u2554'},
      {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph) << std::hex << int(c.byte);
}

TEST(Cp437, CodePointsOutsideTheSetAndControlCharacters) {
  // Every code point below 80h, the controls included, maps to its own byte, so U+0000 gives 0
  // although byte 0 shows as a space.
  for (char32_t c = 0; c < 0x80; ++c) EXPECT_EQ(UnicodeToCp437(c), static_cast<int>(c));
  for (char32_t missing : {U'\u20AC', U'\u0080', U'\u00C0', U'\u03B2', U'\uFFFD',
                           U'\U0001F600', char32_t{0x110000}, char32_t{0xFFFFFFFF}})
    EXPECT_EQ(UnicodeToCp437(missing), -1) << std::hex << uint32_t(missing);
}

TEST(Cp437, Utf8) {
  // The explicit length 6 keeps the embedded 00h byte, which comes out as a plain space between
  // the smiley and the block.
  EXPECT_EQ(Cp437ToUtf8(std::string("A\x84\x01\x00\xDB\x7F", 6)),
            "A\xC3\xA4\xE2\x98\xBA \xE2\x96\x88\xE2\x8C\x82");
  EXPECT_EQ(Cp437ToUtf8(""), "");
  std::string out;
  AppendUtf8(U'\U0001F600', &out);
  EXPECT_EQ(out, "\xF0\x9F\x98\x80");
  out.clear();
  AppendUtf8(0xD800, &out);  // a lone surrogate has no UTF-8 form
  // 0x110000 lies past the last code point and, like the surrogate, becomes U+FFFD (EF BF BD).
  AppendUtf8(0x110000, &out);
  EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace kestra
