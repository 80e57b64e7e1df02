/*
 * Checks CharWidth on single characters, many at block edges or placed to tell the three widths
 * apart. Controls and glyph-shown characters take 1, marks and format characters take 0, and wide
 * and fullwidth characters take 2.
 */
#include "library/text/char_width.h"

#include <gtest/gtest.h>

namespace kestra {
namespace {

// Pairs such as the Hangul initial (2) beside its medial vowel and final (0), halfwidth against
// fullwidth forms, and the watch against the heart in text presentation check each boundary from
// both sides. An unassigned point in the ideograph block still takes 2.
TEST(CharWidth, Table) {
  struct Case {
    const char* what;
    char32_t c;
    int width;
  } cases[] = {
      {"ascii letter", U'A', 1},
      {"blank", U' ', 1},
      {"control, shown as a glyph", 0x01, 1},
      {"delete, shown as a glyph", 0x7F, 1},
      {"latin-1", U'é', 1},
      {"soft hyphen", 0x00AD, 1},
      {"latin extended", U'ő', 1},
      {"greek", U'Ω', 1},
      {"cyrillic", U'Ж', 1},
      {"box drawing", U'╬', 1},
      {"cp437 glyph", U'☺', 1},
      {"combining acute", 0x0301, 0},
      {"combining first", 0x0300, 0},
      {"combining last of block", 0x036F, 0},
      {"hebrew point", 0x05B0, 0},
      {"devanagari sign", 0x093C, 0},
      {"zero width space", 0x200B, 0},
      {"zero width joiner", 0x200D, 0},
      {"right-to-left mark", 0x200F, 0},
      {"byte order mark", 0xFEFF, 0},
      {"arabic number sign, visible", 0x0600, 1},
      {"variation selector 16", 0xFE0F, 0},
      {"hangul medial vowel", 0x1160, 0},
      {"hangul final", 0x11A8, 0},
      {"hangul initial", 0x1100, 2},
      {"hangul syllable", U'가', 2},
      {"last hangul syllable", 0xD7A3, 2},
      {"cjk ideograph", U'日', 2},
      {"first cjk ideograph", 0x4E00, 2},
      {"unassigned in ideograph block", 0x9FFF, 2},
      {"hiragana", U'あ', 2},
      {"katakana", U'テ', 2},
      {"kana voiced mark, combining", 0x3099, 0},
      {"ideographic space", 0x3000, 2},
      {"fullwidth A", 0xFF21, 2},
      {"halfwidth katakana", 0xFF76, 1},
      {"cjk extension B", 0x20000, 2},
      {"plane 3", 0x30000, 2},
      {"grinning face", 0x1F600, 2},
      {"thumbs up", 0x1F44D, 2},
      {"skin tone modifier", 0x1F3FB, 2},
      {"watch, emoji presentation", 0x231A, 2},
      {"heart, text presentation", 0x2764, 1},
      {"private use", 0xE000, 1},
      {"escaped byte", 0xDC82, 1},
      {"last code point", 0x10FFFF, 1},
  };
  // Each failure names its case by what.
  for (const Case& c : cases) EXPECT_EQ(CharWidth(c.c), c.width) << c.what;
}

}  // namespace
}  // namespace kestra
