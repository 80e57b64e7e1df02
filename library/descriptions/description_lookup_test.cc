// Which line of a description file describes which entry: the exact name,
// then the name without regard to the case of A-Z, then its characters,
// then its characters without regard to case; quoted names; continuation
// lines; a later line for the same entry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "library/descriptions/description_file.h"
#include "library/descriptions/file_list.h"
#include "library/text/code_page.h"

namespace kestra {
namespace {

// A list of the given entries sorted by name, with no file system behind
// it, read with the given code page.
std::unique_ptr<FileList> ListOf(const std::vector<std::string>& entries,
                                 const char* code_page) {
  ListSettings settings;
  settings.SortCriterion = kSortName;
  settings.CodePages = CodePageSetting{CodePage::Named(code_page)};
  auto list = std::make_unique<FileList>(nullptr, settings);
  list->Init("", "", int(entries.size()));
  for (const std::string& name : entries) {
    FindRecord entry;
    entry.Name = name;
    auto rec = std::make_unique<FileRecord>(FileRecord::InitFromFind(entry));
    EXPECT_TRUE(list->Insert(&rec));
  }
  return list;
}

// What one entry is given: its description, program information and
// continuation lines (each followed by CR LF); all empty when no line
// describes it.
struct Described {
  std::string entry;
  std::string desc;
  std::string prog_info;
  std::string continuation;
};

struct Case {
  const char* what;
  const char* code_page;
  std::vector<std::string> entries;
  std::string file;
  std::vector<Described> expected;  // one for every entry
};

const Case kCases[] = {
    {"exact name", "437", {"a.txt", "b.txt"},
     "a.txt one\r\nb.txt\ttwo  \r\n",
     {{"a.txt", "one", "", ""}, {"b.txt", "two", "", ""}}},
    {"A-Z case folded", "437", {"Readme"},
     "README text\r\n",
     {{"Readme", "text", "", ""}}},
    {"exact before folded", "437", {"README", "readme"},
     "readme lower\r\nREADME upper\r\n",
     {{"README", "upper", "", ""}, {"readme", "lower", "", ""}}},
    {"folded: the first entry in list order", "437", {"Readme", "README"},
     "readme lower\r\n",
     {{"README", "lower", "", ""}, {"Readme", "", "", ""}}},
    {"by characters", "437", {"caf\xC3\xA9.txt"},
     "caf\x82.txt Notes\r\n",
     {{"caf\xC3\xA9.txt", "Notes", "", ""}}},
    {"by characters, A-Z folded", "437", {"caf\xC3\xA9.txt"},
     "CAF\x82.TXT Notes\r\n",
     {{"caf\xC3\xA9.txt", "Notes", "", ""}}},
    {"by characters, A-Z folded: the first entry in list order", "437",
     {"caf\xC3\xA9.txt", "caf\xC3\xA9.TXT"},
     "CAF\x82.Txt Notes\r\n",
     {{"caf\xC3\xA9.TXT", "Notes", "", ""}, {"caf\xC3\xA9.txt", "", "", ""}}},
    {"bytes before characters", "437", {"caf\x82", "caf\xC3\xA9"},
     "caf\x82 cp437 name\r\n",
     {{"caf\x82", "cp437 name", "", ""}, {"caf\xC3\xA9", "", "", ""}}},
    {"quoted names", "437", {"my file.txt", "a\"b", "\"odd"},
     "\"my file.txt\" spaced\r\na\"b quote inside\r\n\"\"odd\" quoted quote\r\n",
     {{"\"odd", "quoted quote", "", ""},
      {"a\"b", "quote inside", "", ""},
      {"my file.txt", "spaced", "", ""}}},
    {"an unclosed quote ends at the blank", "437", {"\"half"},
     "\"half name\r\n",
     {{"\"half", "name", "", ""}}},
    {"program information", "437", {"a.txt"},
     "a.txt desc \x04info\r\n",
     {{"a.txt", "desc", "\x04info", ""}}},
    {"byte order mark", "437", {"a.txt"},
     "\xEF\xBB\xBF" "a.txt marked\r\n",
     {{"a.txt", "marked", "", ""}}},
    {"continuation lines", "437", {"a.txt", "b.txt"},
     "  top\r\na.txt one\r\n  more\n\r\n\tand more\r\ngone.txt x\r\n  gone more\r\nb.txt two\r\n",
     {{"a.txt", "one", "", "  more\r\n\tand more\r\n"}, {"b.txt", "two", "", ""}}},
    {"a later line wins, its continuation with it", "437", {"a.txt"},
     "a.txt first\r\n  first more\r\na.txt second\r\n",
     {{"a.txt", "second", "", ""}}},
    {"a later folded line wins over an exact one", "437", {"FOO"},
     "FOO exact\x04p\r\n  exact more\r\nfoo folded\r\n",
     {{"FOO", "folded", "", ""}}},
    {"a later line without description", "437", {"a.txt"},
     "a.txt first\r\na.txt\r\n  only more\r\n",
     {{"a.txt", "", "", "  only more\r\n"}}},
    {"Ctrl-Z ends the file", "437", {"a.txt", "b.txt"},
     "a.txt one\x1A" "b.txt two\r\n\x1A" "a.txt gone\r\n",
     {{"a.txt", "one", "", ""}, {"b.txt", "two", "", ""}}},
};

TEST(DescriptionLookup, LinesDescribeTheirEntries) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    auto list = ListOf(c.entries, c.code_page);
    ReadDescriptionText(c.file, list.get());
    ASSERT_EQ(size_t(list->Count()), c.expected.size());
    for (int i = 0; i < list->Count(); ++i) {
      const FileRecord& rec = *list->At(i);
      const Described& want = c.expected[size_t(i)];
      EXPECT_EQ(rec.FullName(), want.entry);
      EXPECT_EQ(rec.GetDesc(), want.desc) << want.entry;
      EXPECT_EQ(rec.GetProgInfo(), want.prog_info) << want.entry;
      EXPECT_EQ(rec.GetContinuation(), want.continuation) << want.entry;
      // The file itself answers the same for the entry's name.
      const DescriptionLine* line = list->DescFile().Find(want.entry);
      EXPECT_EQ(line != nullptr, rec.LineRead()) << want.entry;
      if (line == nullptr) continue;
      std::string more;
      for (const DescriptionLine& next : line->More()) more += std::string(next.text) + "\r\n";
      EXPECT_EQ(line->desc.substr(0, want.desc.size()), want.desc) << want.entry;
      EXPECT_EQ(line->prog_info, want.prog_info) << want.entry;
      EXPECT_EQ(more, want.continuation) << want.entry;
    }
    EXPECT_EQ(list->DescFile().Find("no such entry"), nullptr);
  }
}

// A file read once for several lists of a directory, from its entries in
// directory order (here the reverse of list order), gives every entry the
// line a list of them would.
TEST(DescriptionLookup, AFileReadForEveryEntryDescribesAsAList) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ListSettings settings;
    settings.SortCriterion = kSortName;
    settings.CodePages = CodePageSetting{CodePage::Named(c.code_page)};
    std::vector<FindRecord> entries;
    for (auto want = c.expected.rbegin(); want != c.expected.rend(); ++want)
      entries.push_back(FindRecord{.Name = want->entry});
    const std::shared_ptr<const DescriptionFile> file = ReadEveryEntryDescriptions(
        entries, settings, DescriptionFileLocation{kDescFileName, false}, c.file, true);
    auto list = ListOf(c.entries, c.code_page);
    ReadDescriptionText(c.file, list.get());
    for (const Described& want : c.expected) {
      const DescriptionLine* line = file->Find(want.entry);
      const DescriptionLine* listed = list->DescFile().Find(want.entry);
      EXPECT_EQ(line != nullptr, listed != nullptr) << want.entry;
      if (line == nullptr || listed == nullptr) continue;
      EXPECT_EQ(line->text, listed->text) << want.entry;
    }
  }
}

}  // namespace
}  // namespace kestra
