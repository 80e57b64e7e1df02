/*
 * Tests for the reading, writing and locating of description files. ReadDescriptionText parses a
 * file's bytes into the records of a FileList (description, program information, continuation
 * lines), keeping lines that match no record as unlisted lines and lines before any entry as
 * leading text. WriteDescriptionText rebuilds the text from that list: an EntryExists predicate
 * decides which unlisted lines survive, and an optional vector collects names it could not write.
 * Most tests build an in-memory list with ListOf, read a text into it, then check the records or
 * compare what is written against exact bytes. Later tests cover UTF-16 and code-page files,
 * choosing the description file or its backup, and DirectoryEntryNames existence checks on fake
 * and real directories.
 */
#include "library/descriptions/description_file.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "library/descriptions/file_list.h"
#include "testing/unlisted_lines.h"
#include "library/platform/forwarding_file_system.h"
#include "library/platform/real_file_system.h"
#include "library/text/code_page.h"
#include "library/text/text_helpers.h"
#include "testing/fake_file_system.h"
#include "testing/scoped_temp_dir.h"

namespace kestra {
namespace {

// A list of the given entries (a trailing "/" marks a directory), sorted
// by name, with no file system behind it.
std::unique_ptr<FileList> ListOf(const std::vector<std::string>& entries,
                                 CodePageSetting code_pages = CodePageSetting()) {
  // Sorting by name fixes the order that At(i) and the writer follow; ExactNameBeforeCaseless
  // relies on "README" coming ahead of "Readme", since 'E' sorts below 'e'.
  ListSettings settings;
  settings.SortCriterion = kSortName;
  settings.CodePages = code_pages;
  // No file system is given, and Init names no directory or mask; the entries come from the Insert
  // calls below.
  auto list = std::make_unique<FileList>(nullptr, settings);
  list->Init("", "", int(entries.size()));
  // The name is taken by value so its trailing slash can be dropped without touching the caller's
  // vector: "SRC/" becomes a directory named "SRC", and "../" becomes "..".
  for (std::string name : entries) {
    FindRecord entry;
    if (!name.empty() && name.back() == '/') {
      name.pop_back();
      entry.Attr = kAttrDirectory;
    }
    entry.Name = name;
    auto rec = std::make_unique<FileRecord>(FileRecord::InitFromFind(entry));
    // Insert is handed the unique_ptr by address; a false return fails the test, so an entry can't
    // go missing without notice.
    EXPECT_TRUE(list->Insert(&rec));
  }
  return list;
}

// Looks up a record by an exact byte compare of FullName and returns nullptr when no record
// matches. Callers that may miss check for nullptr before using the result.
const FileRecord* Find(const FileList& list, const std::string& name) {
  int at = list.FirstThat([&](const FileRecord& r) { return r.FullName() == name; });
  return at < 0 ? nullptr : list.At(at);
}

// An EntryExists predicate that denies every name, so WriteDescriptionText drops every unlisted
// line and only the list's own lines are written.
bool Never(std::string_view) { return false; }

TEST(ReadDescriptionText, LinesGoToTheirRecords) {
  const std::string kLong(40, 'L');
  // Each case reads one text and checks one record. Description and program information are split
  // at the first Ctrl-D after the name, which stays in the program information. Blanks and tabs
  // around the description are trimmed. A later line for the same entry replaces all of an earlier
  // one, program information included. A Ctrl-Z ends the file when it follows a line end and ends
  // only the line otherwise: in "a\x1A\x1A", the first ends the line and the second then ends the
  // file.
  struct Case {
    const char* label;
    std::string bytes;
    std::string entry;
    std::string desc;
    std::string prog_info;
  } cases[] = {
      {"program information", "readme.txt A text\x04xyz\r\n", "readme.txt", "A text", "\x04xyz"},
      {"blanks before, caseless", "README.TXT   Hello\r\n", "readme.txt", "Hello", ""},
      {"blanks and tabs stripped", "readme.txt \t x y \t\x04p\r\n", "readme.txt", "x y", "\x04p"},
      {"only program information", "readme.txt \x04only\r\n", "readme.txt", "", "\x04only"},
      {"no blank", "readme.txt first\r\nreadme.txt\r\n", "readme.txt", "", ""},
      {"later empty line wins", "readme.txt one\x04p\r\nreadme.txt \r\n", "readme.txt", "", ""},
      {"no final line end", "a.b x\r\nreadme.txt last", "readme.txt", "last", ""},
      {"LF only", "readme.txt one\nreadme.txt two\n", "readme.txt", "two", ""},
      {"CR only", "readme.txt one\rreadme.txt two\r", "readme.txt", "two", ""},
      {"Ctrl-Z after a line end ends the file", "readme.txt a\r\n\x1Areadme.txt b\r\n",
       "readme.txt", "a", ""},
      {"Ctrl-Z inside a line ends the line", "readme.txt a\x1Areadme.txt b", "readme.txt",
       "b", ""},
      {"Ctrl-Z right after a Ctrl-Z line end", "readme.txt a\x1A\x1Areadme.txt b",
       "readme.txt", "a", ""},
      {"tab separates", "readme.txt\tTab\r\n", "readme.txt", "Tab", ""},
      {"quoted name before a tab", "\"my file.txt\"\tq\r\n", "my file.txt", "q", ""},
      {"Ctrl-D in the name is no marker", "\"\x04" "c2\" x\x04p\r\n", "\x04" "c2", "x", "\x04p"},
      {"quoted name", "\"my file.txt\" quoted\x04q\r\n", "my file.txt", "quoted", "\x04q"},
      {"quoted name, caseless", "\"MY FILE.TXT\"  q\r\n", "my file.txt", "q", ""},
      {"quoted name without blank", "\"readme.txt\" q\r\n", "readme.txt", "q", ""},
      {"directory caseless", "src source\r\n", "SRC", "source", ""},
      {"dot entry", ".. parent\r\n", "..", "parent", ""},
      {"byte order mark", "\xEF\xBB\xBFreadme.txt bom\r\n", "readme.txt", "bom", ""},
      {"long name", kLong + " long one\r\n", kLong, "long one", ""},
      {"leading blank names nothing", " readme.txt x\r\n", "readme.txt", "", ""},
      {"description over 200 kept whole", "readme.txt " + std::string(201, 'x') + "\r\n",
       "readme.txt", std::string(201, 'x'), ""},
  };
  for (const Case& c : cases) {
    // A fresh list for each case, because reading writes into the records and one case's
    // description would otherwise leak into the next. "\x04c2" shows that a quoted name may begin
    // with Ctrl-D.
    auto list = ListOf({"readme.txt", "my file.txt", "SRC/", "../", kLong, "\x04" "c2"});
    ReadDescriptionText(c.bytes, list.get());
    const FileRecord* rec = Find(*list, c.entry);
    ASSERT_NE(rec, nullptr) << c.label;
    EXPECT_EQ(rec->GetDesc(), c.desc) << c.label;
    EXPECT_EQ(rec->GetProgInfo(), c.prog_info) << c.label;
    // No line here comes near the 64 KiB limit, so the 201-byte description is kept whole and does
    // not set the flag.
    EXPECT_FALSE(list->DescFile().too_long) << c.label;
  }
}

// Only a line longer than 65,536 bytes is cut, and only it sets the flag;
// long descriptions and program information are kept whole.
TEST(ReadDescriptionText, OnlyLinesOver64KiBAreCut) {
  // 65,534 bytes, so "a " plus these makes a line of exactly 65,536 bytes, the longest one kept
  // whole.
  const std::string k64(65536 - 2, 'x');  // "a " and these fill 65,536
  // too_long is the expected flag; desc and prog_info are the expected lengths. Worked: "a " + 100
  // x + Ctrl-D + 70,000 p is cut at 65,536 bytes, which leaves 65,536 - 2 - 100 = 65,434 bytes of
  // program information, the Ctrl-D among them.
  struct Case {
    std::string line;
    bool too_long;
    size_t desc;
    size_t prog_info;
  } cases[] = {
      {"a " + std::string(201, 'x'), false, 201, 0},
      {"a " + std::string(200, 'x') + "\x04" + std::string(4000, 'p'), false, 200, 4001},
      {"a " + k64, false, k64.size(), 0},
      {"a " + k64 + "y", true, k64.size(), 0},
      {"a " + std::string(100, 'x') + "\x04" + std::string(70000, 'p'), true, 100,
       65536 - 2 - 100},
      // A line that names no entry still sets it.
      {"nobody " + std::string(70000, 'x'), true, 0, 0},
  };
  for (const Case& c : cases) {
    auto list = ListOf({"a"});
    // A second line follows, so reading must go on past a cut line. "b" is not in the list, so
    // record a's fields can come only from the first line.
    ReadDescriptionText(c.line + "\r\nb next\r\n", list.get());
    EXPECT_EQ(list->DescFile().too_long, c.too_long) << c.line.size();
    EXPECT_EQ(list->At(0)->GetDesc().size(), c.desc) << c.line.size();
    EXPECT_EQ(list->At(0)->GetProgInfo().size(), c.prog_info) << c.line.size();
  }
}

// A 435-byte comment written as lines joined by "\n" with a 04h C2h marker
// at the end comes back whole, marker and all.
TEST(WriteDescriptionText, LongCommentWithMarkerComesBackWhole) {
  // The "\\n" in the source is a backslash and an 'n', not a line end, so the whole comment stays
  // on one line; the loop stops once the text reaches 420 bytes.
  std::string comment;
  for (int i = 0; comment.size() < 420; ++i)
    comment += "Line " + std::to_string(i) + " of a long comment\\n";
  const std::string line = "readme.txt " + comment + "\x04\xC2";
  auto list = ListOf({"readme.txt"});
  ReadDescriptionText(line + "\r\n", list.get());
  EXPECT_FALSE(list->DescFile().too_long);
  EXPECT_EQ(list->At(0)->GetProgInfo(), "\x04\xC2");
  // The line written back is byte-identical, so neither the long description nor the marker after
  // it is shortened on the way out.
  EXPECT_EQ(WriteDescriptionText(*list, Never), line + "\r\n");
}

TEST(ReadDescriptionText, ExactNameBeforeCaseless) {
  auto list = ListOf({"Readme", "README"});
  // Each line first goes to the record whose name matches it byte for byte, so two records that
  // differ only in case each keep their own line.
  ReadDescriptionText("Readme mixed\r\nREADME upper\r\n", list.get());
  EXPECT_EQ(Find(*list, "Readme")->GetDesc(), "mixed");
  EXPECT_EQ(Find(*list, "README")->GetDesc(), "upper");

  // Without an exact match the first of them in list order takes it.
  auto other = ListOf({"Readme", "README"});
  // "readme" matches neither name exactly. The caseless match goes to the first record in list
  // order, which is "README", so "Readme" stays empty.
  ReadDescriptionText("readme lower\r\n", other.get());
  EXPECT_EQ(other->At(0)->FullName(), "README");
  EXPECT_EQ(other->At(0)->GetDesc(), "lower");
  EXPECT_EQ(other->At(1)->GetDesc(), "");
}

TEST(ReadDescriptionText, UnmatchedLinesAreKeptAsRead) {
  auto list = ListOf({"readme.txt"});
  std::string long_line = "gone.txt " + std::string(300, 'g');
  // Traced: ".profile" matches nothing and is kept as an unlisted line, its Ctrl-D part not split
  // off. The empty line is dropped. "readme.txt\tx" replaces "r". The LF-only end of long_line
  // still ends it, and "  more of it" belongs to it. The blank-only last line begins with a blank,
  // so it becomes readme.txt's continuation.
  ReadDescriptionText(".profile dot file\x04p\r\n\r\nreadme.txt r\r\n" + long_line +
                          "\n  more of it\r\nreadme.txt\tx\r\n   \r\n",
                      list.get());
  EXPECT_EQ(UnlistedLines(list->DescFile()),
            (std::vector<UnlistedLine>{{".profile dot file\x04p", ""},
                                       {long_line, "  more of it\r\n"}}));
  EXPECT_EQ(list->At(0)->GetDesc(), "x");
  EXPECT_EQ(list->At(0)->GetContinuation(), "   \r\n");
  // The text starts with no byte order mark, so has_bom stays false.
  EXPECT_FALSE(list->DescFile().has_bom);
}

// Lines that begin with a blank or a tab carry on the description above:
// they stay with their entry's line, go where it goes, and those above
// every other line stay on top.
TEST(ReadDescriptionText, ContinuationLinesStayWithTheirLine) {
  auto list = ListOf({"a.txt", "b.txt", "c.txt"});
  // Traced: the two indented lines before any entry become leading text. "  lost with the first a"
  // belongs to the first a.txt line and goes when the second one replaces it. The continuation
  // after the empty line still attaches to the second a.txt line, and gone.txt keeps its own
  // continuation as an unlisted line.
  ReadDescriptionText(
      "  top one\r\n"
      "\ttop two\r\n"
      "a.txt first a\r\n"
      "  lost with the first a\r\n"
      "b.txt bee\r\n"
      "   bee more\n"
      "\tbee tab\r\n"
      "gone.txt deleted\r\n"
      "  gone more\r\n"
      "a.txt second a\r\n"
      "\r\n"
      " a more\r\n"
      "c.txt\r\n"
      "  only continuation\r\n",
      list.get());
  EXPECT_EQ(LeadingText(list->DescFile()), "  top one\r\n\ttop two\r\n");
  EXPECT_EQ(Find(*list, "a.txt")->GetDesc(), "second a");
  EXPECT_EQ(Find(*list, "a.txt")->GetContinuation(), " a more\r\n");
  // "   bee more" was read with only an LF and comes back ending in CR LF, so continuation lines
  // are stored with CR LF ends.
  EXPECT_EQ(Find(*list, "b.txt")->GetContinuation(), "   bee more\r\n\tbee tab\r\n");
  // c.txt's line has nothing after the name, yet its record holds the continuation that follows.
  EXPECT_EQ(Find(*list, "c.txt")->GetDesc(), "");
  EXPECT_EQ(Find(*list, "c.txt")->GetContinuation(), "  only continuation\r\n");
  EXPECT_EQ(UnlistedLines(list->DescFile()),
            (std::vector<UnlistedLine>{{"gone.txt deleted", "  gone more\r\n"}}));

  // The save: top lines first, each entry's lines after it, a line for an
  // entry that has only continuation lines, the deleted entry's lines gone.
  EXPECT_EQ(WriteDescriptionText(*list, Never),
            "  top one\r\n\ttop two\r\n"
            "a.txt second a\r\n a more\r\n"
            "b.txt bee\r\n   bee more\r\n\tbee tab\r\n"
            "c.txt\r\n  only continuation\r\n");
  // An existing unlisted entry keeps its continuation lines.
  EXPECT_EQ(WriteDescriptionText(*list, [](std::string_view n) { return n == "gone.txt"; }),
            "  top one\r\n\ttop two\r\n"
            "a.txt second a\r\n a more\r\n"
            "b.txt bee\r\n   bee more\r\n\tbee tab\r\n"
            "c.txt\r\n  only continuation\r\n"
            "gone.txt deleted\r\n  gone more\r\n");
}

TEST(WriteDescriptionText, TopLinesStayWhenNothingElseIsLeft) {
  auto list = ListOf({"a"});
  // The mark and the indented line are leading text. "gone" is dropped by Never, and "a" has no
  // line of its own.
  ReadDescriptionText("\xEF\xBB\xBF  a header\r\ngone x\r\n", list.get());
  // Leading text is enough to keep the output from being empty, mark included; compare
  // NothingToWriteGivesNothing, where a mark alone gives nothing.
  EXPECT_EQ(WriteDescriptionText(*list, Never), "\xEF\xBB\xBF  a header\r\n");
}

TEST(WriteDescriptionText, FilesOfOtherProgramsRoundTripByteForByte) {
  // Lines in the shape other programs write: a tab-led top line, a quoted name that begins with
  // Ctrl-D, a byte marker after Ctrl-D, a tab inside a quoted name, and continuation lines led by
  // blanks and tabs.
  const std::string file =
      "\t-- collection --\r\n"
      "\"\x04" "start\" begins with Ctrl-D\x04\xC2\r\n"
      "\"my file.txt\" spaced\r\n"
      "readme.txt A text\x04xyz\r\n"
      "  carried on\r\n"
      "\tand on\r\n"
      "\"tab\tname\" tabbed\r\n";
  auto list = ListOf({"readme.txt", "my file.txt", "\x04start", "tab\tname"});
  ReadDescriptionText(file, list.get());
  EXPECT_EQ(Find(*list, "\x04start")->GetDesc(), "begins with Ctrl-D");
  // Comes back byte for byte: quoting, program information and continuation lines are all
  // reproduced from the records.
  EXPECT_EQ(WriteDescriptionText(*list, Never), file);
}

TEST(WriteDescriptionText, WritesListLinesThenExistingUnlistedOnes) {
  auto list = ListOf({"SRC/", "readme.txt", "empty.txt", "my file.txt"});
  // Traced: gone.txt is dropped because the predicate does not know it. empty.txt has only program
  // information and no description, so no line is written for it. The trailing blanks after
  // "spaced" are trimmed, and "SRC" matches the directory caselessly.
  ReadDescriptionText(
      "readme.txt A text\x04xyz\r\n"
      "gone.txt deleted\r\n"
      "SRC sources\r\n"
      "empty.txt  \t \x04lost\r\n"
      ".profile shell\r\n"
      "\"my file.txt\"   spaced  \r\n"
      ".Hidden mixed case\r\n",
      list.get());
  // Held in lower case; the predicate lowers each name before the lookup, so ".Hidden" is found.
  std::set<std::string> on_disk = {".profile", ".hidden"};
  std::string written =
      WriteDescriptionText(*list, [&](std::string_view name) {
        std::string lower;
        for (char c : name) lower.push_back(char(tolower(c)));
        return on_disk.count(lower) != 0;
      });
  // List lines come first, in list order: SRC, my file.txt, readme.txt. Unlisted lines follow in
  // the order read, with their case as read.
  EXPECT_EQ(written,
            "SRC sources\r\n"
            "\"my file.txt\" spaced\r\n"
            "readme.txt A text\x04xyz\r\n"
            ".profile shell\r\n"
            ".Hidden mixed case\r\n");
}

TEST(WriteDescriptionText, OldStyleLinesRoundTripByteForByte) {
  // Already in list order, with BIN matching the directory caselessly; a byte-for-byte round trip
  // needs that, because the writer follows list order.
  const std::string file =
      "BIN tools\r\n"
      "autoexec.bat Start-up\x04" "4DOS data\r\n"
      "readme.txt A text\x04xyz\r\n";
  auto list = ListOf({"readme.txt", "BIN/", "autoexec.bat"});
  ReadDescriptionText(file, list.get());
  EXPECT_EQ(WriteDescriptionText(*list, Never), file);
}

TEST(WriteDescriptionText, CaseAsTheListHoldsIt) {
  auto list = ListOf({"readme.txt"});
  ReadDescriptionText("README.TXT   Hello\r\n", list.get());
  // The name is written as the list holds it, and the three blanks become one.
  EXPECT_EQ(WriteDescriptionText(*list, Never), "readme.txt Hello\r\n");
}

TEST(WriteDescriptionText, ByteOrderMarkComesBack) {
  auto list = ListOf({"a"});
  ReadDescriptionText("\xEF\xBB\xBF" "a x\r\n", list.get());
  // has_bom records the mark, and the writer puts it back in front.
  EXPECT_TRUE(list->DescFile().has_bom);
  EXPECT_EQ(WriteDescriptionText(*list, Never), "\xEF\xBB\xBF" "a x\r\n");

  // A first name that begins with the mark's bytes gets a mark in front,
  // or reading would take them away from the name.
  auto odd = ListOf({"\xEF\xBB\xBFodd"});
  odd->At(0)->AssignDesc("x");
  std::string written = WriteDescriptionText(*odd, Never);
  // The reader strips one leading mark, so a first name that starts with the mark's bytes gets a
  // second mark in front of it; read back, the name keeps its own bytes.
  EXPECT_EQ(written, "\xEF\xBB\xBF\xEF\xBB\xBFodd x\r\n");
  auto again = ListOf({"\xEF\xBB\xBFodd"});
  ReadDescriptionText(written, again.get());
  EXPECT_EQ(again->At(0)->GetDesc(), "x");
}

TEST(WriteDescriptionText, NamesNoLineCanHoldAreReported) {
  // In list order: a quote followed by a blank, a line feed in a name, a name that needs quotes, a
  // plain name, and a CR name that is given no description.
  auto list = ListOf({"a\" b", "c\nd", "e f", "plain", "undescribed\r"});
  for (int i = 0; i < list->Count(); ++i)
    if (list->At(i)->FullName() != "undescribed\r") list->At(i)->AssignDesc("text");
  std::vector<std::string> unwritable;
  EXPECT_EQ(WriteDescriptionText(*list, Never, &unwritable),
            "\"e f\" text\r\nplain text\r\n");
  // Only described names that no line can carry are reported, in list order; "undescribed\r" has
  // no description, so it is neither written nor reported.
  EXPECT_EQ(unwritable, (std::vector<std::string>{"a\" b", "c\nd"}));
}

TEST(WriteDescriptionText, NothingToWriteGivesNothing) {
  auto list = ListOf({"a", "b"});
  // a has only program information, b's description is blank, and gone is unknown to Never, so
  // every line is dropped.
  ReadDescriptionText("\xEF\xBB\xBF" "a \x04info only\r\nb  \r\ngone x\r\n", list.get());
  // The result is empty, even though the file began with a mark.
  EXPECT_EQ(WriteDescriptionText(*list, Never), "");
}

TEST(WriteDescriptionText, LineEndsInsideTextsBecomeBlanks) {
  auto list = ListOf({"a"});
  list->At(0)->AssignDesc("one\rtwo\nthree");
  list->At(0)->AssignProgInfo("\x04p\nq\x1A");
  // Each CR, LF and Ctrl-Z in a text turns into one blank: "\x04p\nq\x1A" becomes "\x04p q ",
  // trailing blank included, written straight after the description.
  EXPECT_EQ(WriteDescriptionText(*list, Never), "a one two three\x04p q \r\n");
}

// An empty result means the name is refused. A name is quoted when it has a blank, a tab or a
// Ctrl-D anywhere, or when it starts with a quote. A quote with no blank after it is left bare.
TEST(WrittenName, QuotesWhenNeededAndRefusesWhatCannotReadBack) {
  struct Case {
    std::string name;
    std::string written;
  } cases[] = {
      {"readme.txt", "readme.txt"},
      {"my file.txt", "\"my file.txt\""},
      {" lead", "\" lead\""},
      {"trail ", "\"trail \""},
      {"\"quoted\"", "\"\"quoted\"\""},
      {"\"", "\"\"\""},
      {"a\"b", "a\"b"},
      {"tab\there", "\"tab\there\""},
      {"x\x04y", "\"x\x04y\""},
      {"\x04" "c2", "\"\x04" "c2\""},
      {"a\" b", ""},  // the quote and blank would end the name early
      {"line\nend", ""},
      {"cr\r", ""},
      {"eof\x1A", ""},
      {"", ""},
  };
  // Each name that is not refused is parsed back from "name d" to check that the same name and
  // description come out.
  for (const Case& c : cases) {
    EXPECT_EQ(WrittenName(c.name), c.written) << c.name;
    if (c.written.empty()) continue;
    std::string text = c.written + " d";
    DescriptionLine line = ParseDescriptionLine(text);
    EXPECT_EQ(line.name, c.name);
    EXPECT_EQ(line.desc, "d") << c.name;
  }
}

// Whatever the writer writes reads back to the same descriptions and
// program information, and the unlisted lines survive.
TEST(WriteDescriptionText, WhatIsWrittenReadsBack) {
  // Names that stress a round trip: dot entries, case variants, a 70-byte name, a quote-wrapped
  // name, a tab, and one name no line can hold.
  const std::vector<std::string> entries = {
      "./", "../", "SRC/", "readme.txt", "my file.txt", "\"odd\"", "Readme", "README",
      std::string(60, 'x') + ".long name", "tab\tname", "a\" b"};
  auto list = ListOf(entries);
  // Lines of entries the list does not hold: kept while the entry exists.
  ReadDescriptionText(".hidden kept\r\nmissing dropped\r\n", list.get());
  // Matched to entries by index; "lost" goes to the name no line can hold.
  const char* descs[] = {"dot", "dotdot", "sources", "read", "spaced", "quoted",
                         "mixed", "upper", "long", "tab", "lost"};
  for (size_t i = 0; i < entries.size(); ++i) {
    // Entries are looked up by name without their trailing "/", the same name ListOf gives them.
    FileRecord* rec = list->At(list->FirstThat([&](const FileRecord& r) {
      std::string n = entries[i];
      if (n.back() == '/') n.pop_back();
      return r.FullName() == n;
    }));
    // Descriptions of 100 + i bytes differ in length from entry to entry, so a record that got
    // another entry's text fails the compare.
    rec->AssignDesc(std::string(descs[i]) + " " + std::string(100 + i, 'd'));
    rec->AssignProgInfo("\x04" + std::string(100, 'p'));
  }
  std::string written = WriteDescriptionText(
      *list, [](std::string_view name) { return name == ".hidden"; });

  auto again = ListOf(entries);
  ReadDescriptionText(written, again.get());
  // The same index can be compared in both lists, because both are built from the same entries and
  // sorted the same way.
  for (int i = 0; i < list->Count(); ++i) {
    const FileRecord* a = list->At(i);
    const FileRecord* b = again->At(i);
    ASSERT_EQ(a->FullName(), b->FullName());
    if (a->FullName() == "a\" b") {  // a name no line can carry
      EXPECT_EQ(b->GetDesc(), "");
      continue;
    }
    EXPECT_EQ(b->GetDesc(), a->GetDesc()) << a->FullName();
    EXPECT_EQ(b->GetProgInfo(), a->GetProgInfo()) << a->FullName();
  }
  // ".hidden" passes the predicate and survives the write; "missing" does not.
  EXPECT_EQ(UnlistedLines(again->DescFile()), (std::vector<UnlistedLine>{{".hidden kept", ""}}));
}

// ASCII text as UTF-16 code units: each byte followed (little-endian) or
// preceded (big-endian) by a zero byte.
std::string Le(std::string_view ascii) {
  std::string out;
  // Correct only for ASCII: each char becomes exactly one code unit.
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}
std::string Be(std::string_view ascii) {
  std::string out;
  for (char c : ascii) out += std::string{'\0', c};
  return out;
}

// "Мир" (peace) in UTF-16 of both orders and in UTF-8.
const std::string kMirLe = "\x1C\x04\x38\x04\x40\x04";
const std::string kMirBe = "\x04\x1C\x04\x38\x04\x40";
const std::string kMirUtf8 = "\xD0\x9C\xD0\xB8\xD1\x80";

// Each case is a UTF-16 file with a mark, a non-ASCII description, a byte marker after Ctrl-D, and
// a continuation line.
TEST(ReadDescriptionText, Utf16FilesReadAndComeBackByteForByte) {
  struct Case {
    const char* what;
    std::string file;
    std::string edited;  // after b.txt's description became "new"
  } cases[] = {
      {"little-endian",
       "\xFF\xFE" + Le("a.txt ") + kMirLe + Le("\x04\xC2\r\n  more ") + kMirLe +
           Le("\r\nb.txt old\r\n"),
       "\xFF\xFE" + Le("a.txt ") + kMirLe + Le("\x04\xC2\r\n  more ") + kMirLe +
           Le("\r\nb.txt new\r\n")},
      {"big-endian",
       "\xFE\xFF" + Be("a.txt ") + kMirBe + Be("\x04\xC2\r\n  more ") + kMirBe +
           Be("\r\nb.txt old\r\n"),
       "\xFE\xFF" + Be("a.txt ") + kMirBe + Be("\x04\xC2\r\n  more ") + kMirBe +
           Be("\r\nb.txt new\r\n")},
  };
  for (const Case& c : cases) {
    auto list = ListOf({"a.txt", "b.txt"});
    ReadDescriptionText(c.file, list.get());
    // The records hold text in UTF-8 whichever byte order the file was in.
    EXPECT_EQ(list->DescFile().encoding, TextEncoding::kUtf8) << c.what;
    EXPECT_FALSE(list->DescFile().too_long) << c.what;
    EXPECT_EQ(list->At(0)->GetDesc(), kMirUtf8) << c.what;
    // The second byte of the marker is read as a UTF-16 unit, so in UTF-8 it becomes two bytes.
    EXPECT_EQ(list->At(0)->GetProgInfo(), "\x04\xC3\x82") << c.what;  // U+00C2
    EXPECT_EQ(list->At(0)->GetContinuation(), "  more " + kMirUtf8 + "\r\n") << c.what;
    EXPECT_EQ(list->At(1)->GetDesc(), "old") << c.what;
    // Unedited, the write restores the original mark, byte order and bytes.
    EXPECT_EQ(WriteDescriptionText(*list, Never), c.file) << c.what;
    list->At(1)->AssignDesc("new");
    // After the edit, only b.txt's line differs from the original.
    EXPECT_EQ(WriteDescriptionText(*list, Never), c.edited) << c.what;
  }
}

// Names in a UTF-16 file are characters: they match the UTF-8 names on
// disk and are written back as the same characters.
TEST(ReadDescriptionText, Utf16NamesMatchUtf8NamesOnDisk) {
  // The name is given in UTF-16 units; decoded to UTF-8, its bytes match the record.
  const std::string file = "\xFF\xFE" + kMirLe + Le(".txt x\r\n");
  auto list = ListOf({kMirUtf8 + ".txt"});
  ReadDescriptionText(file, list.get());
  EXPECT_EQ(list->At(0)->GetDesc(), "x");
  EXPECT_EQ(WriteDescriptionText(*list, Never), file);
}

TEST(ReadDescriptionText, BrokenUtf16LosesNothing) {
  using namespace std::string_literals;
  // A lone surrogate in a description and an odd byte at the end.
  const std::string file = "\xFF\xFE" + Le("a x") + "\x00\xD8"s + Le("y\r\n") + "\x07";
  auto list = ListOf({"a"});
  ReadDescriptionText(file, list.get());
  // The lone surrogate unit becomes the three bytes "\xED\xA0\x80".
  EXPECT_EQ(list->At(0)->GetDesc(), "x\xED\xA0\x80y");
  // The surrogate and the odd last byte are both written back as they were.
  EXPECT_EQ(WriteDescriptionText(*list, Never), file);
  // Over 64 KiB in one line of UTF-16 is cut like any other line.
  auto big = ListOf({"a"});
  // No line end at all: the one 70,000-character line still trips the limit.
  ReadDescriptionText("\xFF\xFE" + Le("a " + std::string(70000, 'x')), big.get());
  EXPECT_TRUE(big->DescFile().too_long);
}

// A name written in the file's code page matches the same name stored on
// disk in UTF-8, by its characters; its line keeps the name's bytes.
TEST(ReadDescriptionText, NamesMatchByTheirCharacters) {
  // file is the text in the code page's bytes; on_disk is the same name as the list stores it in
  // UTF-8.
  struct Case {
    const char* what;
    const char* code_page;
    std::string file;
    std::string on_disk;
  } cases[] = {
      {"code page 437", "437", "caf\x82.txt Notes\r\nplain.txt Plain\r\n",
       "caf\xC3\xA9.txt"},
      {"code page 437, A-Z folded", "437", "CAF\x82.TXT Notes\r\nplain.txt Plain\r\n",
       "caf\xC3\xA9.txt"},
      {"code page 1251", "1251",
       "plain.txt Plain\r\n\xCF\xF0\xE8\xE2\xE5\xF2.txt \xD4\xE0\xE9\xEB\r\n",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.txt"},
  };
  for (const Case& c : cases) {
    // The list carries the named code page, which the reader uses to match names by characters.
    auto list = ListOf({c.on_disk, "plain.txt"}, CodePageSetting{CodePage::Named(c.code_page)});
    ReadDescriptionText(c.file, list.get());
    const FileRecord* rec = Find(*list, c.on_disk);
    ASSERT_NE(rec, nullptr) << c.what;
    EXPECT_NE(rec->GetDesc(), "") << c.what;
    // Every line found an entry, so none is kept as unlisted.
    EXPECT_TRUE(UnlistedLines(list->DescFile()).empty()) << c.what;
    // Lines are written with the names' bytes as read, not with the list's UTF-8 bytes.
    EXPECT_EQ(WriteDescriptionText(*list, Never), c.file) << c.what;
  }
  // Bytes first: a line that names an entry exactly is not taken by
  // another entry whose name has the same characters.
  auto both = ListOf({"caf\x82", "caf\xC3\xA9"});
  ReadDescriptionText("caf\x82 cp437 name\r\n", both.get());
  // The exact byte match takes the line, and the same-character UTF-8 name is left undescribed.
  EXPECT_EQ(Find(*both, "caf\x82")->GetDesc(), "cp437 name");
  EXPECT_EQ(Find(*both, "caf\xC3\xA9")->GetDesc(), "");
}

// Preference: an all-upper name, then all-lower, then any case. Directories with the name do not
// count, and a backup is never chosen; an empty result means no file was found.
TEST(FindDescriptionFile, PrefersUpperThenLowerThenAnyCase) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> dirs;
    std::string found;
  } cases[] = {
      {{"Descript.Ion", "descript.ion", "DESCRIPT.ION"}, {}, "DESCRIPT.ION"},
      {{"Descript.Ion", "descript.ion"}, {}, "descript.ion"},
      {{"Descript.Ion"}, {}, "Descript.Ion"},
      {{"descript.ion"}, {"DESCRIPT.ION"}, "descript.ion"},
      {{}, {"DESCRIPT.ION", "descript.ion"}, ""},
      {{"descript.old"}, {}, ""},
  };
  for (const Case& c : cases) {
    FakeFileSystem fs;
    fs.AddDirectory("/d");
    for (const std::string& f : c.files) fs.AddFile("/d/" + f, "x y\r\n");
    for (const std::string& d : c.dirs) fs.AddDirectory("/d/" + d);
    // ListNames(".") lists the current directory, so it has to be /d.
    ASSERT_EQ(fs.ChangeDirectory("/d"), kDosOk);
    std::vector<std::string> names;
    ASSERT_EQ(fs.ListNames(".", &names), kDosOk);
    EXPECT_EQ(FindDescriptionFile(&fs, names), c.found) << c.found;
  }
}

// Passes everything on, except that reading the named file fails.
class UnreadableFile : public ForwardingFileSystem {
 public:
  // Forwards everything to fs; only a read of a path equal to name_ fails.
  UnreadableFile(FileSystem* fs, std::string name)
      : ForwardingFileSystem(fs), name_(std::move(name)) {}
  int ReadFile(const std::string& path, std::string* contents) override {
    // The compare is exact, so the reader has to ask for "DESCRIPT.ION" by that relative name for
    // the read to fail here.
    if (path == name_) return kDosAccessDenied;
    return base()->ReadFile(path, contents);
  }

 private:
  std::string name_;
};

TEST(ReadDescriptionFile, AFileThatCannotBeReadIsMarkedUnreadable) {
  FakeFileSystem fs;
  fs.AddFile("/d/x", "");
  fs.AddFile("/d/DESCRIPT.ION", "x text\r\n");
  ASSERT_EQ(fs.ChangeDirectory("/d"), kDosOk);
  auto list = ListOf({"x"});
  ReadDescriptionFile(&fs, list.get());
  EXPECT_EQ(list->DescFile().name, "DESCRIPT.ION");
  EXPECT_FALSE(list->DescFile().unreadable);
  EXPECT_EQ(list->At(0)->GetDesc(), "text");

  UnreadableFile unreadable(&fs, "DESCRIPT.ION");
  auto unread = ListOf({"x"});
  ReadDescriptionFile(&unreadable, unread.get());
  EXPECT_EQ(unread->DescFile().name, "DESCRIPT.ION");
  // The name is still recorded when the read fails, and unreadable is set instead of the records
  // being filled.
  EXPECT_TRUE(unread->DescFile().unreadable);
  EXPECT_EQ(unread->At(0)->GetDesc(), "");
}

// A description file in any case wins over any backup, even over a backup with a preferred case. A
// backup stands in only when none exists, with the same upper, lower, any-case preference. A
// directory named like either does not count.
TEST(LocateDescriptionFile, TheBackupStandsInOnlyWithoutADescriptionFile) {
  struct Case {
    std::vector<std::string> files;
    std::vector<std::string> dirs;
    std::string name;
    bool from_backup;
  } cases[] = {
      {{"DESCRIPT.ION", "DESCRIPT.OLD"}, {}, "DESCRIPT.ION", false},
      {{"Descript.Ion", "descript.old"}, {}, "Descript.Ion", false},
      {{"DESCRIPT.OLD"}, {}, "DESCRIPT.OLD", true},
      {{"descript.old", "DESCRIPT.OLD"}, {}, "DESCRIPT.OLD", true},
      {{"Descript.Old", "descript.old"}, {}, "descript.old", true},
      {{"dEsCrIpT.oLd"}, {}, "dEsCrIpT.oLd", true},
      {{"descript.old"}, {"DESCRIPT.ION"}, "descript.old", true},
      {{}, {"DESCRIPT.OLD"}, "", false},
      {{"descript.bak"}, {}, "", false},
  };
  for (const Case& c : cases) {
    FakeFileSystem fs;
    fs.AddDirectory("/d");
    for (const std::string& f : c.files) fs.AddFile("/d/" + f, "x y\r\n");
    for (const std::string& d : c.dirs) fs.AddDirectory("/d/" + d);
    ASSERT_EQ(fs.ChangeDirectory("/d"), kDosOk);
    const DescriptionFileLocation location = LocateDescriptionFile(&fs);
    EXPECT_EQ(location.name, c.name) << c.name;
    EXPECT_EQ(location.from_backup, c.from_backup) << c.name;
    // The same choice among the entries of one listing of the directory.
    std::vector<FindRecord> entries;
    ASSERT_EQ(fs.ListDirectory(".", &entries), kDosOk);
    // Called a second way, with the entries of one listing; the test expects it to give the same
    // choice.
    const DescriptionFileLocation listed = LocateDescriptionFile(entries);
    EXPECT_EQ(listed.name, c.name) << c.name;
    EXPECT_EQ(listed.from_backup, c.from_backup) << c.name;
  }
}

// Every file whose name matches the backup name caselessly is returned; the directory, the
// description file and "descript.ol" are not.
TEST(BackupFiles, EveryCaseOfTheBackupThatIsAFile) {
  FakeFileSystem fs;
  fs.AddDirectory("/d");
  for (const char* f : {"descript.old", "DESCRIPT.OLD", "Descript.Old", "DESCRIPT.ION", "descript.ol"})
    fs.AddFile(std::string("/d/") + f, "x y\r\n");
  fs.AddDirectory("/d/dEsCrIpT.oLd");
  ASSERT_EQ(fs.ChangeDirectory("/d"), kDosOk);
  std::vector<std::string> names;
  ASSERT_EQ(fs.ListNames(".", &names), kDosOk);
  std::vector<std::string> backups = BackupFiles(&fs, names);
  // Sorted first, so the check does not depend on the order they come back in.
  std::sort(backups.begin(), backups.end());
  EXPECT_EQ(backups, (std::vector<std::string>{"DESCRIPT.OLD", "Descript.Old", "descript.old"}));
}

TEST(BackupName, SameCaseBothWays) {
  struct Case {
    const char* file;
    const char* backup;
  } cases[] = {
      {"DESCRIPT.ION", "DESCRIPT.OLD"},
      {"descript.ion", "descript.old"},
      {"Descript.Ion", "Descript.Old"},
      {"dEsCrIpT.iOn", "dEsCrIpT.oLd"},
  };
  // The case of each letter carries over position by position: "dEsCrIpT.iOn" gives
  // "dEsCrIpT.oLd", and NameFromBackup reverses it.
  for (const Case& c : cases) {
    EXPECT_EQ(BackupName(c.file), c.backup);
    EXPECT_EQ(NameFromBackup(c.backup), c.file);
  }
}

// An entry exists by its name alone: a symbolic link that points nowhere
// is in the directory, although its status cannot be read.
TEST(DirectoryEntryNames, ADanglingLinkExists) {
  const ScopedTempDir tmp;
  const std::string& dir = tmp.path();
  // The target does not exist, so the link's status can't be read, but its name is still in the
  // directory.
  ASSERT_EQ(symlink("/nonexistent/kestra/target", tmp.Path("Dangling").c_str()), 0);
  RealFileSystem fs;
  DirectoryEntryNames names(&fs, dir);
  EXPECT_TRUE(names.Exists("Dangling"));
  // Exists also matches names caselessly.
  EXPECT_TRUE(names.Exists("dangling"));
  EXPECT_FALSE(names.Exists("other"));
}

// A directory that cannot be listed drops no line for want of a listing.
TEST(DirectoryEntryNames, AnUnlistableDirectoryKeepsEveryName) {
  FakeFileSystem fs;
  fs.AddFile("/d/a", "");
  // The listing of /d fails, so Exists has no names to check against.
  fs.FailPath("/d", kDosAccessDenied);
  DirectoryEntryNames names(&fs, "/d");
  EXPECT_TRUE(names.Exists("a"));
  // It answers true even for a name that was never added, so no unlisted line is dropped when a
  // directory cannot be listed.
  EXPECT_TRUE(names.Exists("anything"));
}

TEST(DirectoryEntryNames, ExactOrCaselessOnly) {
  FakeFileSystem fs;
  fs.AddFile("/d/.Profile", "");
  fs.AddDirectory("/d/Sub");
  DirectoryEntryNames names(&fs, "/d");
  EXPECT_TRUE(names.Exists(".Profile"));
  EXPECT_TRUE(names.Exists(".profile"));
  EXPECT_TRUE(names.Exists("SUB"));
  // A name that is only part of an entry's name does not match.
  EXPECT_FALSE(names.Exists("profile"));
  EXPECT_FALSE(names.Exists("Sub2"));
}

// With "hidden" off no dot-file is listed, yet a load and a save keep the
// dot-files' descriptions, and drop the line of an entry since deleted.
TEST(DescriptionFile, DotFileDescriptionsSurviveALoadAndSave) {
  FakeFileSystem fs;
  fs.AddFile("/home/readme.txt", "");
  fs.AddFile("/home/.bashrc", "");
  fs.AddFile("/home/descript.ion",
             ".bashrc shell set-up\r\nreadme.txt read me\r\nold.txt gone\r\n");
  ASSERT_EQ(fs.ChangeDirectory("/home"), kDosOk);
  FileList list(&fs, ListSettings());
  // Init reads the directory and its description file; the test shows the file is found and read
  // without a separate call.
  list.Init("/home", "*.*", 0);
  // Default settings do not list dot-files.
  ASSERT_EQ(list.FirstThat([](const FileRecord& r) { return r.Name == ".bashrc"; }), -1);
  EXPECT_EQ(list.DescFile().name, "descript.ion");

  // The names are taken from the current directory so .bashrc and old.txt can be checked by name
  // on disk.
  DirectoryEntryNames names(&fs, fs.CurrentDirectory());
  std::string written = WriteDescriptionText(
      list, [&](std::string_view name) { return names.Exists(name); });
  // Traced: readme.txt is listed and written first. .bashrc is unlisted but exists, so its line
  // follows. old.txt exists nowhere, so its line is dropped.
  EXPECT_EQ(written, "readme.txt read me\r\n.bashrc shell set-up\r\n");
}

}  // namespace
}  // namespace kestra

namespace kestra {
namespace {

// A line written for the first time names its entry in the file's
// encoding when that can hold the name and no other entry has those
// bytes; else by the bytes on disk. Read back, every line finds its entry
// again (by the characters of its name) and is written back the same.
TEST(WriteDescriptionText, FirstTimeNamesInTheFilesEncoding) {
  // The expected output of the UTF-16 case. The std::string built from it uses sizeof - 1 to drop
  // only the closing NUL, because the embedded NULs would otherwise end the text early; its
  // 20-byte input is the mark plus the nine UTF-16 units of "b.txt x\r\n".
  const char kUtf16[] =
      "\xFF\xFE" "b\0.\0t\0x\0t\0 \0x\0\r\0\n\0"
      "c\0a\0f\0\xE9\0.\0t\0x\0t\0 \0N\0o\0t\0e\0s\0\r\0\n\0";
  const CodePageSetting cp437;
  const CodePageSetting cp1251{CodePage::Named("1251"), false};
  // file is what is read, described is the entry that gets "Notes", and written is the exact
  // expected output.
  struct Case {
    const char* what;
    CodePageSetting code_pages;
    std::vector<std::string> on_disk;
    std::string file;
    std::string described;  // the entry given the description "Notes"
    std::string written;
  } cases[] = {
      {"utf-8 name, code page 437 file", cp437, {"caf\xC3\xA9.txt", "b.txt"},
       "b.txt caf\x82\r\n", "caf\xC3\xA9.txt", "b.txt caf\x82\r\ncaf\x82.txt Notes\r\n"},
      {"utf-8 name, code page 1251 file", cp1251,
       {"\xD0\x9F\xD1\x80\xD0\xB8.txt", "b.txt"}, "b.txt \xCF\xF0\xE8\r\n",
       "\xD0\x9F\xD1\x80\xD0\xB8.txt", "b.txt \xCF\xF0\xE8\r\n\xCF\xF0\xE8.txt Notes\r\n"},
      {"a name the code page cannot hold is written as stored", cp437,
       {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "b.txt"}, "b.txt caf\x82\r\n",
       "\xE6\x97\xA5\xE6\x9C\xAC.txt",
       "b.txt caf\x82\r\n\xE6\x97\xA5\xE6\x9C\xAC.txt Notes\r\n"},
      {"code page name, utf-8 file", cp437, {"caf\x82.txt", "b.txt"},
       "b.txt caf\xC3\xA9\r\n", "caf\x82.txt", "b.txt caf\xC3\xA9\r\ncaf\xC3\xA9.txt Notes\r\n"},
      {"the encoded name is another entry's", cp437,
       {"caf\x82.txt", "caf\xC3\xA9.txt", "b.txt"}, "b.txt caf\x82\r\n", "caf\xC3\xA9.txt",
       "b.txt caf\x82\r\ncaf\xC3\xA9.txt Notes\r\n"},
      {"code page name, utf-16 file", cp437, {"caf\x82.txt", "b.txt"},
       std::string("\xFF\xFE" "b\0.\0t\0x\0t\0 \0x\0\r\0\n\0", 20), "caf\x82.txt",
       std::string(kUtf16, sizeof kUtf16 - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The predicate compares names caselessly through LowerCopy against the case's own entries.
    const EntryExists on_disk = [&c](std::string_view name) {
      for (const std::string& n : c.on_disk)
        if (LowerCopy(n) == LowerCopy(name)) return true;
      return false;
    };
    auto list = ListOf(c.on_disk, c.code_pages);
    ReadDescriptionText(c.file, list.get());
    FileRecord* rec = list->At(list->FirstThat(
        [&](const FileRecord& r) { return r.FullName() == c.described; }));
    // The description is assigned along with the encoding the file was read in.
    rec->AssignDesc("Notes", list->DescFile().encoding);
    const std::string written = WriteDescriptionText(*list, on_disk);
    EXPECT_EQ(written, c.written);

    auto again = ListOf(c.on_disk, c.code_pages);
    ReadDescriptionText(written, again.get());
    ASSERT_NE(Find(*again, c.described), nullptr);
    EXPECT_EQ(Find(*again, c.described)->GetDesc(), "Notes");
    EXPECT_TRUE(UnlistedLines(again->DescFile()).empty());
    // The second round gives the same bytes again, so the output is stable once written.
    EXPECT_EQ(WriteDescriptionText(*again, on_disk), c.written);
  }
}

// When the texts as saved would decide another encoding than the file was
// read in, a name in the old encoding would find nothing: first-time
// lines then name their entries by the bytes on disk.
TEST(WriteDescriptionText, FirstTimeNamesAsStoredWhenTheTextsChangeTheEncoding) {
  const std::vector<std::string> on_disk = {"caf\x82.txt", "b.txt"};
  const EntryExists exists = [&](std::string_view name) {
    return name == on_disk[0] || name == on_disk[1];
  };
  auto list = ListOf(on_disk);
  // The file is read as UTF-8; its only text that is not ASCII is b.txt's description.
  ReadDescriptionText("b.txt caf\xC3\xA9\r\n", list.get());
  ASSERT_EQ(list->DescFile().encoding, TextEncoding::kUtf8);
  list->At(list->FirstThat([](const FileRecord& r) { return r.FullName() == "b.txt"; }))
      ->AssignDesc("plain", TextEncoding::kUtf8);
  list->At(list->FirstThat([](const FileRecord& r) { return r.FullName() == "caf\x82.txt"; }))
      ->AssignDesc("Notes", TextEncoding::kUtf8);
  const std::string written = WriteDescriptionText(*list, exists);
  // The new line names its entry by the bytes on disk, so it still finds the entry when it is read
  // back.
  EXPECT_EQ(written, "b.txt plain\r\ncaf\x82.txt Notes\r\n");
  auto again = ListOf(on_disk);
  ReadDescriptionText(written, again.get());
  EXPECT_EQ(Find(*again, "caf\x82.txt")->GetDesc(), "Notes");
}

// A UTF-16 file holds characters: a name whose bytes are not UTF-8 and
// whose characters name another entry has no line that would find it
// again, so its description stays in the list and the entry is named.
TEST(WriteDescriptionText, Utf16FileNamesAnEntryItCannotHold) {
  // The bytes of the first name are not UTF-8; the second holds the characters the first would be
  // read as.
  const std::vector<std::string> on_disk = {"caf\x82.txt", "caf\xC3\xA9.txt", "b.txt"};
  auto list = ListOf(on_disk);
  ReadDescriptionText(std::string("\xFF\xFE" "b\0.\0t\0x\0t\0 \0x\0\r\0\n\0", 20), list.get());
  list->At(list->FirstThat([](const FileRecord& r) { return r.FullName() == "caf\x82.txt"; }))
      ->AssignDesc("Notes", TextEncoding::kUtf8);
  std::vector<std::string> unwritable;
  EXPECT_EQ(WriteDescriptionText(*list, Never, &unwritable),
            std::string("\xFF\xFE" "b\0.\0t\0x\0t\0 \0x\0\r\0\n\0", 20));
  // No line is written for the first name; the file comes back unchanged and the name is reported
  // instead.
  EXPECT_EQ(unwritable, std::vector<std::string>{"caf\x82.txt"});
}

}  // namespace
}  // namespace kestra
