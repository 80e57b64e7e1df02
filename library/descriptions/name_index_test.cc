#include "library/descriptions/name_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>


namespace kestra {
namespace {

// index finds the name found for name (none when found is null).
void ExpectFinds(NameIndex* index, const std::vector<std::string>& names, const char* name,
                 const char* found) {
  const int32_t at = index->Find(name);
  if (found == nullptr) {
    EXPECT_EQ(at, -1) << name;
  } else {
    ASSERT_GE(at, 0) << name;
    EXPECT_EQ(names[size_t(at)], found) << name;
  }
}

// The names in list order: sorted by their bytes, as a list sorted by
// name holds files.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// A short list is searched in order, a long one through tables: both
// give the same records.
TEST(NameIndex, ExactThenFirstCaselessInListOrder) {
  for (int fillers : {0, 26, 27, 200}) {
    std::vector<std::string> names = {"Readme", "README", "readme.txt", "..", "a.b.c", "x"};
    for (int i = 0; i < fillers; ++i) names.push_back("filler" + std::to_string(i));
    SCOPED_TRACE(names.size());
    const std::vector<std::string> list = Sorted(names);
    NameIndex index(&list);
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
    for (const Case& c : cases) ExpectFinds(&index, list, c.name, c.found);
  }
}

// Many names in a small table still each find their own record.
TEST(NameIndex, EveryNameOfALargeList) {
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) names.push_back("File" + std::to_string(i) + ".Txt");
  const std::vector<std::string> list = Sorted(names);
  NameIndex index(&list);
  for (const std::string& name : names) {
    ExpectFinds(&index, list, name.c_str(), name.c_str());
    std::string lower = name;
    for (char& c : lower) c = char(tolower(c));
    ExpectFinds(&index, list, lower.c_str(), name.c_str());
    EXPECT_EQ(index.FindExact(lower), -1) << lower;
  }
  EXPECT_EQ(index.Find("File3000.Txt"), -1);
}

TEST(NameIndex, EmptyList) {
  const std::vector<std::string> list;
  NameIndex index(&list);
  EXPECT_EQ(index.Find("a"), -1);
  EXPECT_EQ(index.Find(""), -1);
  NameIndex none;
  EXPECT_EQ(none.Find("a"), -1);
}

// Names asked for in list order, as a save writes them, with names out of
// that order, names in another case and missing names between them.
TEST(NameIndex, NamesInListOrderAndOutOfIt) {
  const std::vector<std::string> list = {"a.txt", "b.TXT", "c.txt", "d.txt", "e"};
  NameIndex index(&list);
  struct Case {
    const char* name;
    const char* found;  // nullptr: none
  } cases[] = {
      {"a.txt", "a.txt"}, {"b.TXT", "b.TXT"}, {"C.TXT", "c.txt"}, {"d.txt", "d.txt"},
      {"x.txt", nullptr}, {"e", "e"},         {"b.txt", "b.TXT"}, {"a.txt", "a.txt"},
      {"e", "e"},         {"c.txt", "c.txt"}, {"E", "e"},         {"", nullptr},
  };
  for (const Case& c : cases) ExpectFinds(&index, list, c.name, c.found);
}

// Names not in list order come with the order: among names that are the
// same without regard to case, the first in that order is found, whether
// the list is searched in order or through tables; exact names are found
// as ever.
TEST(NameIndex, NamesInAnotherOrderFindTheFirstInListOrder) {
  for (int fillers : {0, 40}) {
    std::vector<std::string> names = {"README", "Readme", "readme", "x.txt"};
    for (int i = 0; i < fillers; ++i) names.push_back("filler" + std::to_string(i));
    SCOPED_TRACE(names.size());
    // List order here: the reverse of the names' places.
    const ListOrder reversed = [](int32_t a, int32_t b) { return a > b; };
    NameIndex index(&names, &reversed);
    ExpectFinds(&index, names, "ReadMe", "readme");
    ExpectFinds(&index, names, "README", "README");
    ExpectFinds(&index, names, "X.TXT", "x.txt");
    ExpectFinds(&index, names, "readme.txt", nullptr);
  }
}

}  // namespace
}  // namespace kestra
