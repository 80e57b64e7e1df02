#include "library/description_file.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "library/file_list.h"
#include "library/platform/forwarding_file_system.h"
#include "library/platform/real_file_system.h"
#include "testing/fake_file_system.h"
#include "testing/scoped_temp_dir.h"

namespace kestra {
namespace {

// A list of the given entries (a trailing "/" marks a directory), sorted
// by name, with no file system behind it.
std::unique_ptr<FileList> ListOf(const std::vector<std::string>& entries) {
  ListSettings settings;
  settings.SortCriterion = kSortName;
  auto list = std::make_unique<FileList>(nullptr, settings);
  list->Init("", "", int(entries.size()));
  for (std::string name : entries) {
    FindRecord entry;
    if (!name.empty() && name.back() == '/') {
      name.pop_back();
      entry.Attr = kAttrDirectory;
    }
    entry.Name = name;
    auto rec = std::make_unique<FileRecord>(FileRecord::InitFromFind(entry));
    EXPECT_TRUE(list->Insert(&rec));
  }
  return list;
}

const FileRecord* Find(const FileList& list, const std::string& name) {
  int at = list.FirstThat([&](const FileRecord& r) { return r.FullName() == name; });
  return at < 0 ? nullptr : list.At(at);
}

bool Never(std::string_view) { return false; }

TEST(ReadDescriptionText, LinesGoToTheirRecords) {
  const std::string kLong(40, 'L');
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
      {"tab does not separate", "readme.txt\tTab\r\n", "readme.txt", "", ""},
      {"quoted name", "\"my file.txt\" quoted\x04q\r\n", "my file.txt", "quoted", "\x04q"},
      {"quoted name, caseless", "\"MY FILE.TXT\"  q\r\n", "my file.txt", "q", ""},
      {"quoted name without blank", "\"readme.txt\" q\r\n", "readme.txt", "q", ""},
      {"directory caseless", "src source\r\n", "SRC", "source", ""},
      {"dot entry", ".. parent\r\n", "..", "parent", ""},
      {"byte order mark", "\xEF\xBB\xBFreadme.txt bom\r\n", "readme.txt", "bom", ""},
      {"long name", kLong + " long one\r\n", kLong, "long one", ""},
      {"leading blank gives no name", " readme.txt x\r\n", "readme.txt", "", ""},
  };
  for (const Case& c : cases) {
    auto list = ListOf({"readme.txt", "my file.txt", "SRC/", "../", kLong});
    ReadDescriptionText(c.bytes, list.get());
    const FileRecord* rec = Find(*list, c.entry);
    ASSERT_NE(rec, nullptr) << c.label;
    EXPECT_EQ(rec->GetDesc(), c.desc) << c.label;
    EXPECT_EQ(rec->GetProgInfo(), c.prog_info) << c.label;
    EXPECT_FALSE(list->DescTooLong) << c.label;
  }
}

TEST(ReadDescriptionText, MoreThan200CharactersSetsTheFlag) {
  struct Case {
    std::string line;
    bool too_long;
    size_t kept;
  } cases[] = {
      {"a " + std::string(200, 'x'), false, 200},
      {"a " + std::string(201, 'x'), true, 200},
      // Blanks count before stripping.
      {"a " + std::string(195, 'x') + std::string(6, ' '), true, 195},
      {"a " + std::string(200, 'x') + "\x04" + std::string(40, 'p'), false, 200},
      // A line that names no entry still sets it.
      {"nobody " + std::string(201, 'x'), true, 0},
  };
  for (const Case& c : cases) {
    auto list = ListOf({"a"});
    ReadDescriptionText(c.line + "\r\n", list.get());
    EXPECT_EQ(list->DescTooLong, c.too_long) << c.line.size();
    EXPECT_EQ(list->At(0)->GetDesc().size(), c.kept) << c.line.size();
  }
}

// A line is kept to 255 characters with its name counted as at most 12
// characters, quotes not counted: what follows the name gets the same room
// for every name of 12 characters or more.
TEST(ReadDescriptionText, LongNamesKeepTheRoomOfTwelve) {
  const std::string rest =
      std::string(200, 'd') + "\x04" + std::string(60, 'p');  // 261 characters
  struct Case {
    std::string name;     // as it is on disk
    std::string written;  // as the line holds it
    size_t prog_info;     // characters of program information kept
  } cases[] = {
      {"abcd.txt", "abcd.txt", 255 - 8 - 1 - 200},
      {"abcdefgh.txt", "abcdefgh.txt", 255 - 12 - 1 - 200},
      {std::string(40, 'n') + ".txt", std::string(40, 'n') + ".txt", 255 - 12 - 1 - 200},
      {"a long name with blanks.txt", "\"a long name with blanks.txt\"", 255 - 12 - 1 - 200},
      {"a b", "\"a b\"", 255 - 3 - 1 - 200},
  };
  for (const Case& c : cases) {
    auto list = ListOf({c.name});
    ReadDescriptionText(c.written + " " + rest + "\r\n", list.get());
    EXPECT_EQ(list->At(0)->GetDesc(), std::string(200, 'd')) << c.name;
    EXPECT_EQ(list->At(0)->GetProgInfo(), rest.substr(200, c.prog_info)) << c.name;
  }
}

TEST(ReadDescriptionText, ExactNameBeforeCaseless) {
  auto list = ListOf({"Readme", "README"});
  ReadDescriptionText("Readme mixed\r\nREADME upper\r\n", list.get());
  EXPECT_EQ(Find(*list, "Readme")->GetDesc(), "mixed");
  EXPECT_EQ(Find(*list, "README")->GetDesc(), "upper");

  // Without an exact match the first of them in list order takes it.
  auto other = ListOf({"Readme", "README"});
  ReadDescriptionText("readme lower\r\n", other.get());
  EXPECT_EQ(other->At(0)->FullName(), "README");
  EXPECT_EQ(other->At(0)->GetDesc(), "lower");
  EXPECT_EQ(other->At(1)->GetDesc(), "");
}

TEST(ReadDescriptionText, UnmatchedLinesAreKeptAsRead) {
  auto list = ListOf({"readme.txt"});
  std::string long_line = "gone.txt " + std::string(300, 'g');
  ReadDescriptionText(".profile dot file\x04p\r\n\r\nreadme.txt r\r\n" + long_line +
                          "\nreadme.txt\tx\r\n   \r\n",
                      list.get());
  EXPECT_EQ(list->UnlistedLines,
            (std::vector<std::string>{".profile dot file\x04p", long_line.substr(0, 255),
                                      "readme.txt\tx"}));
  EXPECT_FALSE(list->HasBom);
}

TEST(WriteDescriptionText, WritesListLinesThenExistingUnlistedOnes) {
  auto list = ListOf({"SRC/", "readme.txt", "empty.txt", "my file.txt"});
  ReadDescriptionText(
      "readme.txt A text\x04xyz\r\n"
      "gone.txt deleted\r\n"
      "SRC sources\r\n"
      "empty.txt  \t \x04lost\r\n"
      ".profile shell\r\n"
      "\"my file.txt\"   spaced  \r\n"
      ".Hidden mixed case\r\n",
      list.get());
  std::set<std::string> on_disk = {".profile", ".hidden"};
  std::string written =
      WriteDescriptionText(*list, [&](std::string_view name) {
        std::string lower;
        for (char c : name) lower.push_back(char(tolower(c)));
        return on_disk.count(lower) != 0;
      });
  EXPECT_EQ(written,
            "SRC sources\r\n"
            "\"my file.txt\" spaced\r\n"
            "readme.txt A text\x04xyz\r\n"
            ".profile shell\r\n"
            ".Hidden mixed case\r\n");
}

TEST(WriteDescriptionText, OldStyleLinesRoundTripByteForByte) {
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
  EXPECT_EQ(WriteDescriptionText(*list, Never), "readme.txt Hello\r\n");
}

TEST(WriteDescriptionText, ByteOrderMarkComesBack) {
  auto list = ListOf({"a"});
  ReadDescriptionText("\xEF\xBB\xBF" "a x\r\n", list.get());
  EXPECT_TRUE(list->HasBom);
  EXPECT_EQ(WriteDescriptionText(*list, Never), "\xEF\xBB\xBF" "a x\r\n");

  // A first name that begins with the mark's bytes gets a mark in front,
  // or reading would take them away from the name.
  auto odd = ListOf({"\xEF\xBB\xBFodd"});
  odd->At(0)->AssignDesc("x");
  std::string written = WriteDescriptionText(*odd, Never);
  EXPECT_EQ(written, "\xEF\xBB\xBF\xEF\xBB\xBFodd x\r\n");
  auto again = ListOf({"\xEF\xBB\xBFodd"});
  ReadDescriptionText(written, again.get());
  EXPECT_EQ(again->At(0)->GetDesc(), "x");
}

TEST(WriteDescriptionText, NamesNoLineCanHoldAreReported) {
  auto list = ListOf({"a\" b", "c\nd", "e f", "plain", "undescribed\r"});
  for (int i = 0; i < list->Count(); ++i)
    if (list->At(i)->FullName() != "undescribed\r") list->At(i)->AssignDesc("text");
  std::vector<std::string> unwritable;
  EXPECT_EQ(WriteDescriptionText(*list, Never, &unwritable),
            "\"e f\" text\r\nplain text\r\n");
  EXPECT_EQ(unwritable, (std::vector<std::string>{"a\" b", "c\nd"}));
}

TEST(WriteDescriptionText, NothingToWriteGivesNothing) {
  auto list = ListOf({"a", "b"});
  ReadDescriptionText("\xEF\xBB\xBF" "a \x04info only\r\nb  \r\ngone x\r\n", list.get());
  EXPECT_EQ(WriteDescriptionText(*list, Never), "");
}

// The description is stripped before it is cut to 200, so the cut may
// leave a blank at its end; the writer strips that one.
TEST(WriteDescriptionText, BlankLeftAtTheCutIsNotWritten) {
  auto list = ListOf({"a"});
  ReadDescriptionText("a " + std::string(199, 'x') + " yz\r\n", list.get());
  EXPECT_EQ(list->At(0)->GetDesc(), std::string(199, 'x') + " ");
  EXPECT_TRUE(list->DescTooLong);
  EXPECT_EQ(WriteDescriptionText(*list, Never), "a " + std::string(199, 'x') + "\r\n");
}

TEST(WriteDescriptionText, LineEndsInsideTextsBecomeBlanks) {
  auto list = ListOf({"a"});
  list->At(0)->AssignDesc("one\rtwo\nthree");
  list->At(0)->AssignProgInfo("\x04p\nq\x1A");
  EXPECT_EQ(WriteDescriptionText(*list, Never), "a one two three\x04p q \r\n");
}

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
      {"tab\there", "tab\there"},
      {"x\x04y", "x\x04y"},
      {"a\" b", ""},  // the quote and blank would end the name early
      {"line\nend", ""},
      {"cr\r", ""},
      {"eof\x1A", ""},
      {"", ""},
  };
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
  const std::vector<std::string> entries = {
      "./", "../", "SRC/", "readme.txt", "my file.txt", "\"odd\"", "Readme", "README",
      std::string(60, 'x') + ".long name", "tab\tname", "a\" b"};
  auto list = ListOf(entries);
  const char* descs[] = {"dot", "dotdot", "sources", "read", "spaced", "quoted",
                         "mixed", "upper", "long", "tab", "lost"};
  for (size_t i = 0; i < entries.size(); ++i) {
    FileRecord* rec = list->At(list->FirstThat([&](const FileRecord& r) {
      std::string n = entries[i];
      if (n.back() == '/') n.pop_back();
      return r.FullName() == n;
    }));
    rec->AssignDesc(std::string(descs[i]) + " " + std::string(100 + i, 'd'));
    rec->AssignProgInfo("\x04" + std::string(100, 'p'));
  }
  list->UnlistedLines = {".hidden kept", "missing dropped"};
  std::string written = WriteDescriptionText(
      *list, [](std::string_view name) { return name == ".hidden"; });

  auto again = ListOf(entries);
  ReadDescriptionText(written, again.get());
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
  EXPECT_EQ(again->UnlistedLines, (std::vector<std::string>{".hidden kept"}));
}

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
    ASSERT_EQ(fs.ChangeDirectory("/d"), kDosOk);
    EXPECT_EQ(FindDescriptionFile(&fs), c.found) << c.found;
  }
}

// Passes everything on, except that reading the named file fails.
class UnreadableFile : public ForwardingFileSystem {
 public:
  UnreadableFile(FileSystem* fs, std::string name)
      : ForwardingFileSystem(fs), name_(std::move(name)) {}
  int ReadFile(const std::string& path, std::string* contents) override {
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
  EXPECT_EQ(list->DescFileName, "DESCRIPT.ION");
  EXPECT_FALSE(list->DescFileUnreadable);
  EXPECT_EQ(list->At(0)->GetDesc(), "text");

  UnreadableFile unreadable(&fs, "DESCRIPT.ION");
  auto unread = ListOf({"x"});
  ReadDescriptionFile(&unreadable, unread.get());
  EXPECT_EQ(unread->DescFileName, "DESCRIPT.ION");
  EXPECT_TRUE(unread->DescFileUnreadable);
  EXPECT_EQ(unread->At(0)->GetDesc(), "");
}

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
    const DescriptionFileLocation listed = LocateDescriptionFile(entries);
    EXPECT_EQ(listed.name, c.name) << c.name;
    EXPECT_EQ(listed.from_backup, c.from_backup) << c.name;
  }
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
  ASSERT_EQ(symlink("/nonexistent/kestra/target", tmp.Path("Dangling").c_str()), 0);
  RealFileSystem fs;
  DirectoryEntryNames names(&fs, dir);
  EXPECT_TRUE(names.Exists("Dangling"));
  EXPECT_TRUE(names.Exists("dangling"));
  EXPECT_FALSE(names.Exists("other"));
}

// A directory that cannot be listed drops no line for want of a listing.
TEST(DirectoryEntryNames, AnUnlistableDirectoryKeepsEveryName) {
  FakeFileSystem fs;
  fs.AddFile("/d/a", "");
  fs.FailPath("/d", kDosAccessDenied);
  DirectoryEntryNames names(&fs, "/d");
  EXPECT_TRUE(names.Exists("a"));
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
  list.Init("/home", "*.*", 0);
  ASSERT_EQ(list.FirstThat([](const FileRecord& r) { return r.Name == ".bashrc"; }), -1);
  EXPECT_EQ(list.DescFileName, "descript.ion");

  DirectoryEntryNames names(&fs, fs.CurrentDirectory());
  std::string written = WriteDescriptionText(
      list, [&](std::string_view name) { return names.Exists(name); });
  EXPECT_EQ(written, "readme.txt read me\r\n.bashrc shell set-up\r\n");
}

}  // namespace
}  // namespace kestra
