#include "finder/archives/member_match.h"

#include <string>

#include <gtest/gtest.h>

namespace kestra {
namespace {

// The form of a text taken byte for byte, as bytes.
std::string Form(std::string_view text, bool is_pattern) {
  const PatternForm f =
      MakePatternForm(PatternChars(text, MemberNames::kBytes, CodePage::Cp437()), is_pattern);
  std::string bytes;
  for (char32_t c : f) bytes.push_back(static_cast<char>(c));
  return bytes;
}

ArchiveMember Member(std::string_view stored, std::string_view unicode = "") {
  ArchiveMember m;
  m.ClearName();
  for (char c : stored) m.AppendNameByte(static_cast<uint8_t>(c));
  for (char c : unicode) m.AppendUnicodeByte(static_cast<uint8_t>(c));
  return m;
}

std::u32string Short(std::string_view stored, MemberNames how) {
  return std::u32string(MakeShortName(Member(stored), how, CodePage::Cp437()).view());
}

TEST(MemberMatchTest, PatternForms) {
  struct Case {
    const char* text;
    bool is_pattern;
    const char* form;
  };
  const Case cases[] = {
      {"*.*", true, "????????.???"},
      {"a*.t*", true, "a???????.t??"},
      {"*", true, "????????.   "},
      {"x?.c", true, "x?      .c  "},
      {"readme", false, "readme  .   "},
      {"x.c", false, "x       .c  "},
      {"a\\b.txt", false, "a\\b       .t"},
      {"docs/readme.", false, "docs/rea.   "},
      {"sub/readme.t", false, "sub/read.t  "},
      {"c:x.txt", false, "c:x       .t"},
      {"emptydir\\", false, "emptydir\\   "},
      {"a.b.c", false, "a       .b.c"},
      {"verylongname", false, "verylong.   "},
      {"*.txt", false, "*       .txt"},  // a member's "*" stays
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Form(c.text, c.is_pattern), c.form) << c.text;
  }
}

TEST(MemberMatchTest, ShortNameIsTheFirstTwelveCharactersLowered) {
  EXPECT_EQ(Short("SUB/Readme.Txt", MemberNames::kBytes), U"sub/readme.t");
  EXPECT_EQ(Short("A\xC4Z", MemberNames::kBytes), U"a\u00C4z");
  EXPECT_EQ(Short("", MemberNames::kBytes), U"");
}

TEST(MemberMatchTest, ShortNamesInCharacters) {
  // 127 two-byte characters and the first byte of another: a name the
  // record cut at 255 bytes.
  std::string cut_utf8;
  for (int i = 0; i < 127; ++i) cut_utf8 += "\xC3\xA9";
  cut_utf8 += "\xC3\xA9";
  ASSERT_GT(cut_utf8.size(), kMaxMemberName);
  struct Case {
    const char* what;
    ArchiveMember member;
    MemberNames how;
    std::u32string shown;
  } cases[] = {
      {"ascii", Member("SUB/Readme.Txt"), MemberNames::kCharacters, U"sub/readme.t"},
      {"utf-8, lowered in A-Z only", Member("\xC3\x9C" "BERSICHT-Daten.txt"),
       MemberNames::kCharacters, U"Übersicht-da"},
      {"utf-8 wide",
       Member("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9"
              "\xE3\x83\x88\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE4\xB8\x80"
              "\xE8\xA6\xA7.txt"),
       MemberNames::kCharacters, U"日本語テキストファイル一"},
      {"combining mark counts as a character", Member("cafe\xCC\x81-notes.txt"),
       MemberNames::kCharacters, U"cafe\u0301-notes."},
      {"not utf-8: code page", Member("CAF\x82.TXT"), MemberNames::kCharacters,
       U"café.txt"},
      {"not utf-8 as bytes", Member("CAF\x82.TXT"), MemberNames::kBytes,
       U"caf\u0082.txt"},
      {"utf-8 as bytes", Member("caf\xC3\xA9.txt"), MemberNames::kBytes,
       U"caf\u00C3\u00A9.txt"},
      {"unicode name", Member("CAF\x82.TXT", "Caf\xC3\xA9-Liste.txt"),
       MemberNames::kCharacters, U"café-liste.t"},
      {"unicode name unused in bytes", Member("CAF\x82.TXT", "Caf\xC3\xA9.txt"),
       MemberNames::kBytes, U"caf\u0082.txt"},
      {"cut utf-8", Member(cut_utf8), MemberNames::kCharacters, U"éééééééééééé"},
      {"cut after an invalid byte", Member("\xFF" + cut_utf8),
       MemberNames::kCharacters, U"\u00A0├⌐├⌐├⌐├⌐├⌐├"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::u32string(MakeShortName(c.member, c.how, CodePage::Cp437()).view()), c.shown) << c.what;
}

TEST(MemberMatchTest, CutNamesAreJudgedWithoutTheSequenceTheCutLeftIncomplete) {
  struct Case {
    std::string name;
    bool cut;
    bool utf8;
  } cases[] = {
      {"caf\xC3\xA9", false, true},
      {"caf\xC3", false, false},
      {"caf\xC3", true, true},
      {"caf\xE6\x97", true, true},
      {"caf\xF0\x9F\x98", true, true},
      {"caf\xF0\x9F\x98\x80", true, true},
      {"caf\x9F\x98", true, false},     // no lead byte
      {"caf\xC3\xA9\xA9", true, false},  // a stray continuation byte
      {"c\xFF" "f\xC3", true, false},    // invalid before the cut
      {"caf\x82", true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsUtf8MemberName(c.name, c.cut), c.utf8) << c.name << " " << c.cut;
}

TEST(MemberMatchTest, Matching) {
  struct Case {
    const char* pattern;
    const char* member;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "a\\b.txt", false},
      {"*.*", "docs/readme.", true},
      {"*.*", "readme", true},
      {"*.txt", "readme.txt", true},
      {"*.txt", "README.TXT", true},  // the short name is lowered
      {"*.t", "readme.txt", false},
      {"*.t*", "readme.txt", true},
      {"r?adme.*", "readme.doc", true},
      {"readme", "readme.txt", false},
      {"a*", "abc", true},
      {"a*", "abc.d", false},
  };
  for (const Case& c : cases) {
    for (MemberNames how : {MemberNames::kBytes, MemberNames::kCharacters}) {
      EXPECT_EQ(FormsMatch(MakePatternForm(PatternChars(c.pattern, how, CodePage::Cp437()), true),
                           MakePatternForm(Short(c.member, how), false)),
                c.match)
          << c.pattern << " " << c.member;
    }
  }
}

TEST(MemberMatchTest, MatchingCountsCharactersInAUtf8Locale) {
  struct Case {
    const char* pattern;
    const char* member;
    bool in_characters;
    bool in_bytes;
  };
  const Case cases[] = {
      // "?" is one character: é is one, but two bytes.
      {"caf?.txt", "caf\xC3\xA9.txt", true, false},
      {"caf\xC3\xA9.*", "CAF\xC3\xA9.TXT", true, true},
      // The short name holds 12 characters: 日本語テ.txt keeps its extension
      // in characters, not in 12 bytes.
      {"*.txt", "\xE6\x97\xA5\xE6\x9C\xAC.txt", true, true},
      {"*.t*", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x86.txt", true, false},
      // A CP437 name shows and matches as its characters; the pattern
      // typed in UTF-8.
      {"caf\xC3\xA9.*", "CAF\x82.TXT", true, false},
      // A-Z only is lowered: É is not é.
      {"\xC3\xA9t\xC3\xA9.*", "\xC3\x89t\xC3\xA9.txt", false, false},
  };
  for (const Case& c : cases) {
    for (MemberNames how : {MemberNames::kCharacters, MemberNames::kBytes}) {
      EXPECT_EQ(FormsMatch(MakePatternForm(PatternChars(c.pattern, how, CodePage::Cp437()), true),
                           MakePatternForm(Short(c.member, how), false)),
                how == MemberNames::kCharacters ? c.in_characters : c.in_bytes)
          << c.pattern << " " << c.member << " " << static_cast<int>(how);
    }
  }
}

TEST(MemberMatchTest, FilterPerKind) {
  struct Case {
    ArchiveKind kind;
    MemberFilter filter;
    uint8_t attr;
    bool listed;
  };
  const MemberFilter none{true, false, 0};
  const MemberFilter desc{false, false, 0};
  const MemberFilter attr_a{true, true, 0x20};
  const MemberFilter desc_attr_a{false, true, 0x20};
  const Case cases[] = {
      {ArchiveKind::kArj, none, 0x21, true},
      {ArchiveKind::kArj, desc, 0x20, false},
      {ArchiveKind::kLzh, desc, 0x20, false},
      {ArchiveKind::kZip, desc, 0x00, true},
      {ArchiveKind::kArj, attr_a, 0x20, true},
      {ArchiveKind::kArj, attr_a, 0x21, false},
      {ArchiveKind::kLzh, attr_a, 0x20, true},
      {ArchiveKind::kZip, attr_a, 0x00, false},
      {ArchiveKind::kZip, MemberFilter{true, true, 0}, 0x00, true},
      {ArchiveKind::kZip, desc_attr_a, 0x20, false},
      {ArchiveKind::kArj, desc_attr_a, 0x20, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PassesFilter(c.kind, c.filter, c.attr), c.listed)
        << static_cast<int>(c.kind) << " " << c.filter.DescSearchEmpty << " "
        << c.filter.AttrFilter << " " << int(c.attr);
  }
}

}  // namespace
}  // namespace kestra
