/*
 * Tests TextNeedle against haystacks in either encoding, showing that matching compares decoded
 * characters, not bytes. The same é matches as 82h in a code-page text and as two bytes in a UTF-8
 * text. UTF-8 bytes read as a code page do not match, and an invalid byte matches only itself.
 */
#include "library/text/text_search.h"

#include <gtest/gtest.h>

#include <string>

namespace kestra {
namespace {

// The ASCII needles take the byte search; the rest decode both sides.
TEST(TextSearch, FindsCharactersAcrossEncodings) {
  const TextEncoding kCp437 = TextEncoding::kCp437;
  const TextEncoding kUtf8 = TextEncoding::kUtf8;
  struct Case {
    const char* what;
    std::string needle;
    TextEncoding needle_encoding;
    std::string haystack;
    TextEncoding encoding;
    bool found;
  } cases[] = {
      {"ascii in ascii", "word", kUtf8, "a word here", kCp437, true},
      {"ascii, case kept", "Word", kUtf8, "a word here", kCp437, false},
      {"ascii in utf-8", "sche", kUtf8, "Franz\xC3\xB6sische", kUtf8, true},
      {"ascii in cp437", "ais", kUtf8, "Fran\x87" "ais", kCp437, true},
      {"utf-8 needle in a cp437 text", "caf\xC3\xA9", kUtf8, "Le caf\x82 noir",
       kCp437, true},
      {"utf-8 needle in a utf-8 text", "caf\xC3\xA9", kUtf8,
       "Le caf\xC3\xA9 noir", kUtf8, true},
      {"utf-8 needle in plain text", "caf\xC3\xA9", kUtf8, "Le cafe noir",
       kUtf8, false},
      // The same bytes mean another character in the other encoding.
      {"utf-8 bytes read as cp437", "caf\xC3\xA9", kUtf8, "caf\xC3\xA9",
       kCp437, false},
      {"cp437 needle in a utf-8 text", "\x82t\x82", kCp437, "\xC3\xA9t\xC3\xA9",
       kUtf8, true},
      // No normalisation: a precomposed é is not e and a combining accent.
      {"precomposed against combining", "caf\xC3\xA9", kUtf8, "cafe\xCC\x81",
       kUtf8, false},
      {"wide characters", "\xE8\xAA\x9E", kUtf8,
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", kUtf8, true},
      {"empty needle", "", kUtf8, "anything", kCp437, true},
      // An invalid byte is itself and matches only itself.
      {"invalid byte in the needle", "\x82", kUtf8, "caf\x82", kUtf8, true},
      {"invalid byte against a character", "\x82", kUtf8, "caf\xC3\xA9", kUtf8,
       false},
  };
  // Each case builds its needle in its own encoding and searches with the haystack's encoding, so
  // the two may differ.
  for (const Case& c : cases) {
    const TextNeedle needle(c.needle, c.needle_encoding, CodePage::Cp437());
    EXPECT_EQ(needle.FoundIn(c.haystack, c.encoding, CodePage::Cp437()), c.found) << c.what;
  }
}

}  // namespace
}  // namespace kestra
