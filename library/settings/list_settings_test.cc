/*
 * Checks how ReadListSettings turns the "generaldisplay" keys of a settings text into ListSettings
 * fields, and how SortCriterionFromWord maps sort words to criteria. Each case builds a fresh
 * store through Read, so no state carries from one case to the next.
 */
#include "library/settings/list_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "library/settings/settings.h"

namespace kestra {
namespace {

// Loads ini into a new store under the name KESTRA.INI, with no message sink, and applies it over
// start. A start with a field already set shows which keys leave that field alone.
ListSettings Read(const std::string& ini, ListSettings start = ListSettings()) {
  SettingsStore store;
  store.ReadText(ini, "KESTRA.INI", nullptr);
  ReadListSettings(store, &start);
  return start;
}

// Without a "generaldisplay" section, justify comes out as 1 and the sort as by name, not as the
// zero values ListSettings starts with.
TEST(ReadListSettings, DefaultsWithoutTheKeys) {
  ListSettings s = Read("[other]\nx=1\n");
  EXPECT_EQ(s.JustifyMode, 1);  // "left.left"
  EXPECT_FALSE(s.FullSize);
  EXPECT_FALSE(s.ShowHidden);
  EXPECT_EQ(s.SortCriterion, kSortName);
}

// Matching ignores case. Any other word, such as centre or right, gives mode 0.
TEST(ReadListSettings, JustifyValues) {
  struct Case {
    const char* value;
    int mode;
  } cases[] = {
      {"left", 0},       {"LEFT", 0},        {"left.left", 1}, {"Left.Left", 1},
      {"right.left", 2}, {"RIGHT.LEFT", 2},  {"centre", 0},    {"right", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Read(std::string("[generaldisplay]\njustify=") + c.value + "\n").JustifyMode,
              c.mode)
        << c.value;
}

// Values beginning with y, in either case, turn both flags on; 1, on and true leave them off. The
// section and keys are written in mixed case.
TEST(ReadListSettings, FlagsOnExactlyForY) {
  struct Case {
    const char* value;
    bool on;
  } cases[] = {{"yes", true}, {"Y", true}, {"y", true}, {"no", false}, {"1", false},
               {"on", false}, {"true", false}};
  for (const Case& c : cases) {
    ListSettings s = Read(std::string("[GeneralDisplay]\nFullSize=") + c.value +
                          "\nHidden=" + c.value + "\n");
    EXPECT_EQ(s.FullSize, c.on) << c.value;
    EXPECT_EQ(s.ShowHidden, c.on) << c.value;
  }
}

// The eight words map to 1-8 in the order listed, through both the reader and the word function,
// and upper case also matches.
TEST(ReadListSettings, SortCriteriaWordsAndUnknownOnes) {
  const char* words[] = {"name", "ext", "size", "date",
                         "rev-name", "rev-ext", "rev-size", "rev-date"};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(Read(std::string("[generaldisplay]\nsortcriteria=") + words[i] + "\n")
                  .SortCriterion,
              i + 1)
        << words[i];
    EXPECT_EQ(SortCriterionFromWord(words[i]), i + 1);
  }
  EXPECT_EQ(Read("[generaldisplay]\nsortcriteria=REV-DATE\n").SortCriterion, kSortRevDate);

  ListSettings start;
  start.SortCriterion = kSortSize;
  // An unknown word keeps whatever SortCriterion held before: kSortSize here, and kSortUnset for a
  // default start. A bare "rev-" names no criterion.
  EXPECT_EQ(Read("[generaldisplay]\nsortcriteria=bysize\n", start).SortCriterion, kSortSize);
  EXPECT_EQ(Read("[generaldisplay]\nsortcriteria=bysize\n").SortCriterion, kSortUnset);
  EXPECT_EQ(SortCriterionFromWord("rev-"), kSortUnset);
}

}  // namespace
}  // namespace kestra
