/*
 * Checks MatchesPattern against a table of pattern, name and expected answer, which covers case
 * folding, "?" and "*", the ".*" rule and filled DOS fields. It then checks that long names with
 * many stars still give the right answer, and that MatchesEveryName accepts only patterns whose
 * widened form takes every name.
 */
#include "library/platform/wildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace kestra {
namespace {

// Each row holds a pattern, a name and the expected answer; the comments inside the table group
// the rows by the rule they check.
TEST(Wildcard, MatchTable) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      // Literal names, case of A-Z ignored, other bytes exact.
      {"readme.txt", "README.TXT", true},
      {"readme.txt", "readme.txt", true},
      {"readme.txt", "readme.tx", false},
      {"readme.txt", "readme.txtx", false},
      {"\x84rger.txt", "\x84RGER.TXT", true},
      {"\x84rger.txt", "\x8eRGER.TXT", false},  // no folding beyond ASCII
      {"a[b].c", "A[B].C", true},
      // "?" is exactly one character outside a filled field.
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"a?c", "abbc", false},
      {"?", "", false},
      // "*" is any run.
      {"*", "anything.at.all", true},
      {"*.txt", "notes.txt", true},
      {"*.txt", "notes.TXT", true},
      {"*.txt", "notes.txt.bak", false},
      {"*.gz", "archive.tar.gz", true},
      {"a*z", "az", true},
      {"a*z", "abcz", true},
      {"a*z", "abcza", false},
      {"*x*", "x", true},
      {"*x*", "abc", false},
      // "name.*" and "*.*".
      {"name.*", "name", true},
      {"name.*", "NAME.C", true},
      {"name.*", "names", false},
      {"*.*", "readme", true},
      {"*.*", ".profile", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*.*", "a.b.c", true},
      {"*", ".", true},
      // Filled DOS fields stand for any length.
      {"????????.ZIP", "a.zip", true},
      {"????????.ZIP", "averyveryverylongname.Zip", true},
      {"????????.ZIP", "x.tar.zip", true},
      {"????????.ZIP", "zip", false},
      {"????????.ZIP", "a.zipx", false},
      {"????????.ZIP", ".ZIP", true},
      {"*.z?p", "a.ZAP", true},
      {"*.z?p", "a.zp", false},
      {"a*b?", "ab", false},
      {"a*b?", "abc", true},
      {"a*b?", "axbyc", false},
      {"????????.???", "readme", true},
      {"????????.???", "long.name.html", true},
      {"????????.???", ".hidden", true},
      {"????????.???", "..", true},
      {"ab??????.txt", "abracadabra.txt", true},
      {"ab??????.txt", "ab.txt", true},
      {"ab??????.txt", "xab.txt", false},
      {"x.???", "x.html", true},
      {"x.???", "x", true},
      // Shorter runs keep one character each.
      {"ab??.txt", "abcd.txt", true},
      {"ab??.txt", "abcde.txt", false},
      {"x.??", "x.c", false},
      {"x.??", "x.cc", true},
      // Empty texts.
      {"", "", true},
      {"", "a", false},
      {"*", "", true},
  };
  // The pattern and name go into the failure message, so a failing row can be told from the
  // others.
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.match)
        << "pattern \"" << c.pattern << "\" name \"" << c.name << "\"";
  }
}

TEST(Wildcard, ManyStarsOnLongNamesGiveTheRightAnswer) {
  // A backtracking matcher takes exponential time here; the answers must
  // still come out right.
  const std::string name(5000, 'a');
  // The last "*" leaves the literal tail "b", and a name of only 'a' does not end in it, so
  // TailCanMatch turns the name away before any walk.
  EXPECT_FALSE(MatchesPattern("*a*a*a*a*a*a*a*a*a*a*a*a*b", name));
  // The tail after the last "*" is empty, so the greedy walk decides; it matches each "a" at once
  // and never backtracks.
  EXPECT_TRUE(MatchesPattern("*a*a*a*a*a*a*a*a*a*a*a*a*", name));
  EXPECT_TRUE(MatchesPattern("*a*a*a*a*a*a*a*a*a*a*a*a*", name + "b"));
  // The pattern has 5001 characters and no dot, and the trailing "?" does not fill an 8-wide part,
  // so it stays one character. With no "*" the length check fails: 5001 against 5000.
  EXPECT_FALSE(MatchesPattern(name + "?", name));
}

TEST(MatchesEveryName, OnlyPatternsThatTakeAnyName) {
  struct Case {
    const char* pattern;
    bool every;
  } cases[] = {
      {"*", true},         {"*.*", true},   {"????????.???", true}, {"????????", true},
      {"*.txt", false},    {"a*", false},   {"?", false},           {"*.?", false},
      {"???????.???", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesEveryName(c.pattern), c.every) << c.pattern;
}

}  // namespace
}  // namespace kestra
