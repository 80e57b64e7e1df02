#include "finder/archives/rar_unicode_name.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kestra {
namespace {

struct Case {
  const char* label;
  std::string plain;    // the plain name, before the zero byte
  std::string packed;   // the bytes after the zero byte
  bool decoded;
  std::string unicode;  // UTF-8
};

std::string Decode(const Case& c, bool* decoded, bool* cut) {
  const std::string field = c.plain + std::string(1, '\0') + c.packed;
  std::vector<uint8_t> bytes(field.begin(), field.end());
  ArchiveMember member;
  // A name left from an earlier member must not leak into this one.
  member.AppendUnicodeByte('x');
  *decoded = DecodeRar4UnicodeName(bytes, c.plain.size(), &member);
  *cut = member.UnicodeCut;
  return std::string(member.Unicode());
}

// Each code of the packed form, the ways a name ends, and what is not a
// name.
TEST(RarUnicodeNameTest, DecodesEachCode) {
  const Case cases[] = {
      {"a run of plain bytes", "notes.txt", std::string("\x00\xC0\x07", 3), true,
       "notes.txt"},
      {"bytes with high byte 0, with the high byte, whole units",
       "a??", std::string("\x30\x18" "a" "\xC6" "\xE5\x65", 6), true,
       "a\xE3\x83\x86\xE6\x97\xA5"},
      {"a run of corrected plain bytes (CP866 to Cyrillic)", "\xA8\xA2\xA5",
       std::string("\x04\xC0\x81\x90", 4), true, "\xD0\xB8\xD0\xB2\xD0\xB5"},
      {"a surrogate pair", "??", std::string("\x00\xA0\x3C\xD8\xB5\xDF", 6), true,
       "\xF0\x9F\x8E\xB5"},
      {"a backslash becomes a slash", "a\\b", std::string("\x00\xC0\x01", 3), true,
       "a/b"},
      {"a zero character ends the name", "ab",
       std::string("\x00\x00" "a" "\x00" "b", 5), true, "a"},
      {"a unit cut short keeps what came before", "ab",
       std::string("\x00\x20" "a" "\x41", 4), true, "a"},
      {"a run reaching past the plain name takes zeros, which end it", "ab",
       std::string("\x00\xC0\x05", 3), true, "ab"},
      {"a lone low surrogate", "?", std::string("\x00\x80\x00\xDC", 4), false, ""},
      {"a high surrogate without its pair", "?a",
       std::string("\x00\x80\x00\xD8" "a", 5), false, ""},
      {"nothing after the zero", "abc", "", false, ""},
      {"only the high byte", "abc", std::string("\x30", 1), false, ""},
  };
  for (const Case& c : cases) {
    bool decoded = false;
    bool cut = false;
    EXPECT_EQ(Decode(c, &decoded, &cut), c.unicode) << c.label;
    EXPECT_EQ(decoded, c.decoded) << c.label;
    EXPECT_FALSE(cut) << c.label;
  }
}

// A name longer than a member keeps is cut, however long its runs claim
// to be, and the decoding ends.
TEST(RarUnicodeNameTest, ALongNameIsCut) {
  Case c{"long", std::string(600, 'x'), "", true, ""};
  c.packed = std::string(1, '\0');
  for (int i = 0; i < 10; ++i) c.packed += std::string("\xFF\x7F\x7F\x7F\x7F", 5);
  bool decoded = false;
  bool cut = false;
  const std::string name = Decode(c, &decoded, &cut);
  EXPECT_TRUE(decoded);
  EXPECT_TRUE(cut);
  EXPECT_EQ(name, std::string(kMaxMemberName, 'x'));
}

}  // namespace
}  // namespace kestra
