#include "library/descriptions/name_index.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/descriptions/file_list.h"

namespace kestra {
namespace {

// index finds the record named found for name (none when found is null).
void ExpectFinds(NameIndex* index, const char* name, const char* found) {
  FileRecord* rec = index->Find(name);
  if (found == nullptr) {
    EXPECT_EQ(rec, nullptr) << name;
  } else {
    ASSERT_NE(rec, nullptr) << name;
    EXPECT_EQ(rec->FullName(), found) << name;
  }
}

std::unique_ptr<FileList> ListOf(const std::vector<std::string>& names) {
  ListSettings settings;
  settings.SortCriterion = kSortName;
  auto list = std::make_unique<FileList>(nullptr, settings);
  list->Init("", "", int(names.size()));
  for (const std::string& name : names) {
    FindRecord entry;
    entry.Name = name;
    auto rec = std::make_unique<FileRecord>(FileRecord::InitFromFind(entry));
    EXPECT_TRUE(list->Insert(&rec));
  }
  return list;
}

// A short list is searched in order, a long one through tables: both
// give the same records.
TEST(NameIndex, ExactThenFirstCaselessInListOrder) {
  for (int fillers : {0, 26, 27, 200}) {
    std::vector<std::string> names = {"Readme", "README", "readme.txt", "..", "a.b.c", "x"};
    for (int i = 0; i < fillers; ++i) names.push_back("filler" + std::to_string(i));
    SCOPED_TRACE(names.size());
    auto list = ListOf(names);
    NameIndex index(list.get());
    struct Case {
      const char* name;
      const char* found;  // nullptr: none
    } cases[] = {
        {"Readme", "Readme"},
        {"README", "README"},
        {"readme", "README"},  // "README" comes first in name order
        {"ReadMe", "README"},
        {"README.TXT", "readme.txt"},
        {"..", ".."},
        {"a.b.c", "a.b.c"},
        {"A.B.C", "a.b.c"},
        {"a.b", nullptr},
        {"readme.tx", nullptr},
        {"", nullptr},
        {"X", "x"},
        {"FILLER3", fillers > 3 ? "filler3" : nullptr},
    };
    for (const Case& c : cases) ExpectFinds(&index, c.name, c.found);
  }
}

// Many names in a small table still each find their own record.
TEST(NameIndex, EveryNameOfALargeList) {
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) names.push_back("File" + std::to_string(i) + ".Txt");
  auto list = ListOf(names);
  NameIndex index(list.get());
  for (const std::string& name : names) {
    FileRecord* rec = index.Find(name);
    ASSERT_NE(rec, nullptr) << name;
    EXPECT_EQ(rec->FullName(), name);
    std::string lower = name;
    for (char& c : lower) c = char(tolower(c));
    rec = index.Find(lower);
    ASSERT_NE(rec, nullptr) << lower;
    EXPECT_EQ(rec->FullName(), name);
  }
  EXPECT_EQ(index.Find("File3000.Txt"), nullptr);
}

TEST(NameIndex, EmptyList) {
  auto list = ListOf({});
  NameIndex index(list.get());
  EXPECT_EQ(index.Find("a"), nullptr);
  EXPECT_EQ(index.Find(""), nullptr);
}

// Names asked for in list order, as a save writes them, with names out of
// that order, names in another case and missing names between them.
TEST(NameIndex, NamesInListOrderAndOutOfIt) {
  auto list = ListOf({"a.txt", "b.TXT", "c.txt", "d.txt", "e"});
  NameIndex index(list.get());
  struct Case {
    const char* name;
    const char* found;  // nullptr: none
  } cases[] = {
      {"a.txt", "a.txt"}, {"b.TXT", "b.TXT"}, {"C.TXT", "c.txt"}, {"d.txt", "d.txt"},
      {"x.txt", nullptr}, {"e", "e"},         {"b.txt", "b.TXT"}, {"a.txt", "a.txt"},
      {"e", "e"},         {"c.txt", "c.txt"}, {"E", "e"},         {"", nullptr},
  };
  for (const Case& c : cases) ExpectFinds(&index, c.name, c.found);
}

}  // namespace
}  // namespace kestra
