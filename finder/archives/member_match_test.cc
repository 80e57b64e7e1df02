#include "finder/archives/member_match.h"

#include <string>

#include <gtest/gtest.h>

namespace kestra {
namespace {

std::string Form(std::string_view text, bool is_pattern) {
  const PatternForm f = MakePatternForm(text, is_pattern);
  return std::string(f.data(), f.size());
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
  EXPECT_EQ(MakeShortName("SUB/Readme.Txt").view(), "sub/readme.t");
  EXPECT_EQ(MakeShortName("A\xC4Z").view(), "a\xC4z");
  EXPECT_EQ(MakeShortName("").view(), "");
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
    EXPECT_EQ(FormsMatch(MakePatternForm(c.pattern, true),
                         MakePatternForm(MakeShortName(c.member).view(), false)),
              c.match)
        << c.pattern << " " << c.member;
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
