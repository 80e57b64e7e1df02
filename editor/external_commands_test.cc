#include "editor/external_commands.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/load_save.h"
#include "library/platform/process.h"
#include "library/settings/settings.h"
#include "testing/chars.h"
#include "testing/editor/browser_test_support.h"
#include "testing/fake_process.h"
#include "testing/scoped_temp_dir.h"

namespace kestra {
namespace {

constexpr char kComspec[] = "/opt/bin/comspec";
constexpr char kShellMessage[] = "Type `exit' to return to QUILLET.";
constexpr char kShellFailure[] =
    "Can't load command interpreter / program execution failed.";
constexpr char kFileFailure[] =
    "Can't load command interpreter/program execution failed.";

// /data holds ".", "..", the directory docs and the files a.txt, b.txt
// and "a b;x.txt"; the viewer is "less", the editor "vim -n".
class ExternalCommandsTest : public ::testing::Test {
 protected:
  ExternalCommandsTest() {
    h.fs.AddDirectory("/data/docs");
    h.fs.AddFile("/data/a.txt", "");
    h.fs.AddFile("/data/b.txt", "");
    h.fs.AddFile("/data/a b;x.txt", "");
    h.fs.AddFile("/data/descript.ion", "a.txt first\r\nb.txt second\r\n");
    h.env.vars["COMSPEC"] = kComspec;
    h.editor.services.runner = &runner;
    h.env.vars["PAGER"] = "less";
    h.env.vars["VISUAL"] = "vim -n";
  }
  // Moves the bar to the entry named name, from the first entry on.
  void Select(const std::string& name) { h.Select(name); }
  int IndexOf(const std::string& name) {
    for (int i = 0; i < h.editor.view.CurrentList->Count(); ++i)
      if (h.editor.view.CurrentList->At(i)->FullName() == name) return i;
    return -1;
  }
  // The bottom row of the last snapshot.
  std::string LastBottomRow() const { return h.term.snapshots.back().rows[24]; }

  BrowserHarness h;
  FakeProcessRunner runner;
};

// The viewer and the editor run through /bin/sh, never COMSPEC or SHELL:
// the command text names the file as "$1" and the path is the argument
// after it.
TEST_F(ExternalCommandsTest, ViewerAndEditorRunThroughShWithThePathAsArgument) {
  h.env.vars["SHELL"] = "/usr/bin/fish";
  h.Start();
  struct Case {
    uint16_t key;
    const char* file;
    const char* command;
  } cases[] = {
      {kKeyF3, "a.txt", "less \"$1\""},
      {kKeyAltV, "a.txt", "less \"$1\""},
      {kKeyAltE, "b.txt", "vim -n \"$1\""},
      {kKeyF3, "a b;x.txt", "less \"$1\""},
  };
  for (const Case& c : cases) {
    runner.calls.clear();
    Select(c.file);
    h.Key(c.key);
    ASSERT_EQ(runner.calls.size(), 1u) << c.command;
    EXPECT_EQ(runner.calls[0].program, "/bin/sh");
    EXPECT_EQ(runner.calls[0].args,
              (std::vector<std::string>{"-c", c.command, "sh", std::string("/data/") + c.file}));
    h.Key(kKeyCtrlPgUp);
  }
}

TEST_F(ExternalCommandsTest, HostileNamesAreNeverPartOfTheCommandText) {
  const std::string names[] = {"it's", "$(rm -rf x)", "`id`", "a;b", "new\nline", "-rf",
                               "x\\';id;#"};
  for (const std::string& name : names) h.fs.AddFile("/data/" + name, "");
  h.Start();
  for (const std::string& name : names) {
    runner.calls.clear();
    h.editor.view.currentIndex = IndexOf(name);
    ASSERT_GE(h.editor.view.currentIndex, 0);
    MakeCurrent(&h.editor, h.editor.view.currentIndex);
    h.Key(kKeyF3);
    ASSERT_EQ(runner.calls.size(), 1u);
    EXPECT_EQ(runner.calls[0].args.at(1), "less \"$1\"");
    EXPECT_EQ(runner.calls[0].args.at(3), "/data/" + name);
  }
}

TEST_F(ExternalCommandsTest, ViewerKeepsTheEntryAndUnsavedChanges) {
  h.Start();
  Select("b.txt");
  const int index = h.editor.view.currentIndex;
  h.Type("x");
  ASSERT_TRUE(h.editor.modified);
  h.Key(kKeyF3);
  EXPECT_EQ(runner.calls.size(), 1u);
  EXPECT_EQ(h.editor.view.currentIndex, index);
  EXPECT_TRUE(h.editor.modified);
  EXPECT_EQ(h.Desc(index), "xecond");
  EXPECT_EQ(h.editor.line.editText, Chars("xecond"));
  // The screen is drawn anew: the bar's row shows the entry again.
  EXPECT_EQ(h.term.RowText(h.BarRow()).substr(0, 13), "b       .txt ");
  EXPECT_EQ(h.term.At(1, h.BarRow()).bg, h.editor.screen.colours.selectbg);
  EXPECT_EQ(h.term.suspendCount, 1);
  EXPECT_TRUE(h.term.suspendedOutput.empty());
}

TEST_F(ExternalCommandsTest, EditorCommandOnADirectoryDoesNothing) {
  h.Start();
  Select("docs");
  for (uint16_t key : {kKeyAltE, kKeyF3, kKeyAltV}) h.Key(key);
  Select("..");
  h.Key(kKeyAltE);
  EXPECT_TRUE(runner.calls.empty());
  EXPECT_EQ(h.term.suspendCount, 0);
}

TEST_F(ExternalCommandsTest, ShellRunsWithoutArgumentsAndRereads) {
  h.Start();
  Select("b.txt");
  h.fs.AddFile("/data/made-in-shell.txt", "");
  h.Key(kKeyAltS);
  ASSERT_EQ(runner.calls.size(), 1u);
  EXPECT_EQ(runner.calls[0].program, kComspec);
  EXPECT_TRUE(runner.calls[0].args.empty());
  EXPECT_EQ(h.term.suspendedOutput, std::string(kShellMessage) + "\n");
  EXPECT_EQ(h.editor.view.currentIndex, 0);
  EXPECT_GE(IndexOf("made-in-shell.txt"), 0);
  EXPECT_EQ(h.term.At(1, 3).bg, h.editor.screen.colours.selectbg);
  EXPECT_EQ(h.term.RowText(2).substr(0, 6), "/data/");
}

TEST_F(ExternalCommandsTest, ShellAsksToSaveFirst) {
  h.Start();
  Select("a.txt");
  h.Type("y");
  h.term.PushSnapshot();
  h.term.PushKey('Y');
  runner.on_run = [this] {
    // The descriptions were saved before the child started.
    EXPECT_EQ(h.fs.Contents("/data/descript.ion").substr(0, 13), "a.txt yirst\r\n");
  };
  h.Key(kKeyShiftF10);
  EXPECT_NE(h.term.snapshots.at(0).rows[24].find("Shall they be saved (Y/N) ?"),
            std::string::npos);
  EXPECT_EQ(runner.calls.size(), 1u);
  EXPECT_FALSE(h.editor.modified);
}

// The terminal is handed back before the child and taken over after it:
// the child sees a suspended terminal with the mouse off, and the editor
// comes back with the mouse reset, its cursor and a drawn screen.
TEST_F(ExternalCommandsTest, TerminalIsHandedBackAroundEveryChild) {
  h.editor.mouse.MouseReset();
  ASSERT_TRUE(h.editor.mouse.mousePresent);
  h.Start();
  Select("a.txt");
  const uint16_t cursor = h.term.CursorShape();
  const std::string first_row = h.term.RowText(1);
  for (uint16_t key : {kKeyF3, kKeyAltE, kKeyAltS}) {
    int seen = 0;
    runner.on_run = [&] {
      ++seen;
      EXPECT_TRUE(h.term.Suspended());
      EXPECT_FALSE(h.term.MouseOn());
      // The screen was cleared before the hand-over.
      EXPECT_EQ(h.term.RowText(3), std::string(80, ' '));
      // Motion made while the child runs is not taken as keys.
      h.term.PushMotion(0, 80);
      h.term.TakeNonKeyEvents();
    };
    if (key == kKeyAltS) Select("a.txt");
    h.Key(key);
    EXPECT_EQ(seen, 1);
    EXPECT_FALSE(h.term.Suspended());
    EXPECT_TRUE(h.term.MouseOn());
    int dx = 0, dy = 0;
    h.term.ReadMouseMotion(&dx, &dy);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(h.term.CursorShape(), cursor);
    EXPECT_EQ(h.term.RowText(1).substr(0, 40), first_row.substr(0, 40));
    EXPECT_NE(h.term.RowText(3), std::string(80, ' '));
  }
  EXPECT_EQ(h.term.suspendCount, 3);
}

TEST_F(ExternalCommandsTest, FailureToStartGivesEachCommandsMessage) {
  runner.result = kDosFileNotFound;
  h.Start();
  Select("a.txt");
  const int index = h.editor.view.currentIndex;
  struct Case {
    uint16_t key;
    const char* text;
  } cases[] = {
      {kKeyF3, kFileFailure}, {kKeyAltV, kFileFailure},
      {kKeyAltE, kFileFailure}, {kKeyAltS, kShellFailure},
  };
  for (const Case& c : cases) {
    h.term.PushSnapshot();
    h.term.PushKey(' ');
    h.Key(c.key);
    EXPECT_NE(LastBottomRow().find(c.text), std::string::npos) << LastBottomRow();
    EXPECT_EQ(h.editor.view.currentIndex, c.key == kKeyAltS ? 0 : index);
    EXPECT_FALSE(h.term.Suspended());
  }
  EXPECT_EQ(runner.calls.size(), 4u);
}

TEST_F(ExternalCommandsTest, BlankViewerCommandRunsNothing) {
  h.Start();
  h.editor.screen.viewerCommand = "  ";
  Select("a.txt");
  h.term.PushSnapshot();
  h.term.PushKey(' ');
  h.Key(kKeyF3);
  EXPECT_TRUE(runner.calls.empty());
  EXPECT_NE(LastBottomRow().find(kFileFailure), std::string::npos);
}

// With a real command interpreter: a script that logs its arguments and
// hands them to /bin/sh, and a viewer script that logs what it got.
class RealChildTest : public ExternalCommandsTest {
 protected:
  void SetUp() override {
    Script("comspec", "printf '[%s]' \"$@\" >> " + QuoteForShell(dir_ + "/comspec.log") +
                          "\nexec /bin/sh \"$@\"\n");
    Script("viewer", "printf '[%s]' \"$@\" >> " + QuoteForShell(dir_ + "/viewer.log") + "\n");
    h.env.vars["COMSPEC"] = dir_ + "/comspec";
    h.editor.services.runner = &real_;
    h.env.vars["PAGER"] = dir_ + "/viewer";
  }
  void Script(const std::string& name, const std::string& body) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
  }
  std::string Log(const std::string& name) {
    std::ifstream in(dir_ + "/" + name + ".log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  ScopedTempDir tmp_;
  const std::string dir_ = tmp_.path();
  RealProcessRunner real_;
};

TEST_F(RealChildTest, ViewerGetsTheNameAsOneArgument) {
  const std::string marker = dir_ + "/ran";
  // Names hold no "/", so the marker's path comes from the environment.
  setenv("KESTRA_TEST_MARKER", marker.c_str(), 1);
  const std::string hostile[] = {"$(touch $KESTRA_TEST_MARKER)", "`touch $KESTRA_TEST_MARKER`",
                                 "it's", "new\nline", "-x",
                                 "x\\';touch $KESTRA_TEST_MARKER;#"};
  for (const std::string& name : hostile) h.fs.AddFile("/data/" + name, "");
  h.Start();
  Select("a b;x.txt");
  h.Key(kKeyF3);
  EXPECT_EQ(Log("viewer"), "[/data/a b;x.txt]");
  for (const std::string& name : hostile) {
    std::ofstream(dir_ + "/viewer.log", std::ios::trunc).flush();
    Select(name);
    h.Key(kKeyF3);
    EXPECT_EQ(Log("viewer"), "[/data/" + name + "]");
  }
  EXPECT_NE(access(marker.c_str(), F_OK), 0);
  // COMSPEC is the shell of Alt-S alone.
  EXPECT_EQ(Log("comspec"), "");
}

// A user whose own shell reads quotes otherwise (fish takes \' inside
// single quotes as a quote) still gets the viewer alone.
TEST_F(RealChildTest, ViewerRunsAloneWhateverTheUsersShell) {
  if (access("/usr/bin/fish", X_OK) != 0) GTEST_SKIP() << "fish is not installed";
  const std::string marker = dir_ + "/ran";
  setenv("KESTRA_TEST_MARKER", marker.c_str(), 1);
  const std::string name = "x\\';touch $KESTRA_TEST_MARKER;#";
  h.fs.AddFile("/data/" + name, "");
  h.env.vars.erase("COMSPEC");
  h.env.vars["SHELL"] = "/usr/bin/fish";
  h.Start();
  Select(name);
  h.Key(kKeyF3);
  EXPECT_EQ(Log("viewer"), "[/data/" + name + "]");
  EXPECT_NE(access(marker.c_str(), F_OK), 0);
}

TEST_F(RealChildTest, MissingComspecFailsOnlyTheShell) {
  h.env.vars["COMSPEC"] = dir_ + "/missing";
  h.env.vars["VISUAL"] = dir_ + "/viewer";
  h.Start();
  Select("a.txt");
  h.Key(kKeyF3);
  Select("b.txt");
  h.Key(kKeyAltE);
  EXPECT_EQ(Log("viewer"), "[/data/a.txt][/data/b.txt]");
  h.term.PushSnapshot();
  h.term.PushKey(' ');
  h.Key(kKeyAltS);
  EXPECT_NE(LastBottomRow().find(kShellFailure), std::string::npos) << LastBottomRow();
}

// Drives: C: is "/", D: /mnt/d (with a subdirectory), E: an empty
// directory, G: a directory that does not exist.
class DriveTest : public ExternalCommandsTest {
 protected:
  DriveTest() {
    h.fs.AddFile("/mnt/d/on-d.txt", "");
    h.fs.AddFile("/mnt/d/sub/deep.txt", "");
    h.fs.AddDirectory("/mnt/e");
    // The start-up reads the drives from the settings file.
    h.fs.AddFile("/etc/kestra/KESTRA.INI",
                 "[drives]\nd = /mnt/d\nE=/mnt/e\ng=/mnt/gone\n");
    h.env.vars["KESTRA"] = "/etc/kestra";
  }
  // Alt-L with the keys typed at the prompt; a snapshot is taken at the
  // prompt, and space answers each message.
  void ChangeTo(const std::vector<uint16_t>& keys, bool message = false) {
    h.term.PushSnapshot();
    for (uint16_t key : keys) h.term.PushKey(key);
    if (message) {
      h.term.PushSnapshot();
      h.term.PushKey(' ');
    }
    h.Key(kKeyAltL);
    EXPECT_EQ(h.term.Pending(), 0u);
  }
};

TEST_F(DriveTest, PromptShowsTheLastLetterAndTheDrives) {
  h.Start();
  ChangeTo({'c'});
  const std::string prompt = std::string(28, ' ') + "New drive letter (A..G): ";
  const std::string row = h.term.snapshots.at(0).rows[24];
  EXPECT_EQ(row.substr(0, prompt.size()), prompt);
  // The drives follow, cut to the row.
  EXPECT_EQ(row.substr(prompt.size()), " C=/ D=/mnt/d E=/mnt/e G=/ ");
  EXPECT_EQ(h.term.snapshots.at(0).cursorColumn, int(prompt.size()) + 1);
}

// Mount points are names: a UTF-8 one shows as its characters, and the
// row is cut by cells, a wide character that would straddle its end left
// out for a blank.
TEST_F(DriveTest, PromptShowsMountPointsByTheNameRule) {
  h.fs.AddDirectory("/mnt/é");
  h.fs.AddDirectory("/日本語のディスク");
  h.fs.AddFile("/etc/kestra/KESTRA.INI", "[drives]\nd = /mnt/é\ne = /日本語のディスク\n");
  h.Start();
  ChangeTo({'c'});
  const std::string prompt = std::string(28, ' ') + "New drive letter (A..E): ";
  const std::string row = h.term.snapshots.at(0).RowUtf8(25);
  EXPECT_EQ(row.substr(0, prompt.size()), prompt);
  EXPECT_EQ(row.substr(prompt.size()), " C=/ D=/mnt/é E=/日本語の  ");
}

TEST_F(DriveTest, OnlyLettersInRangeAreTaken) {
  h.Start();
  // H and z lie past G; Alt-D, Home, Up, Down, Del, Shift-F1 and Ctrl-Left
  // are extended keys that stand for no letter, though their scan codes
  // read as ' ', G, H, P, S, T and s.
  ChangeTo({'H', 'z', 0x2000, 0x4700, 0x4800, 0x5000, 0x5300, 0x5400, 0x7300, '1', ' ',
            'd'});
  EXPECT_EQ(h.fs.CurrentDirectory(), "/mnt/d/");
  EXPECT_GE(IndexOf("on-d.txt"), 0);
  EXPECT_EQ(h.editor.view.currentIndex, 0);
  EXPECT_EQ(h.term.RowText(2).substr(0, 7), "/mnt/d/");
}

// F7 to F10 select A to D: their scan codes 41h to 44h are tested as
// typed characters. Only C and D are drives here; A and B are not ready.
TEST_F(DriveTest, F7ToF10SelectAToD) {
  h.Start();
  struct Case {
    uint16_t key;
    const char* directory;
    const char* message;
  } cases[] = {
      {0x4100, "/data/", "Drive A: not ready! Drive remains unchanged, press a key."},
      {0x4200, "/data/", "Drive B: not ready! Drive remains unchanged, press a key."},
      {0x4400, "/mnt/d/", nullptr},
      {0x4300, "/data/", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ChangeTo({c.key}, c.message != nullptr);
    EXPECT_EQ(h.fs.CurrentDirectory(), c.directory);
    if (c.message) {
      EXPECT_NE(LastBottomRow().find(c.message), std::string::npos);
    }
  }
}

TEST_F(DriveTest, LetterWithoutDriveIsNotReady) {
  h.Start();
  Select("b.txt");
  const int index = h.editor.view.currentIndex;
  struct Case {
    uint16_t key;
    const char* text;
  } cases[] = {
      {'f', "Drive F: not ready! Drive remains unchanged, press a key."},
      {'A', "Drive A: not ready! Drive remains unchanged, press a key."},
      {'g', "Drive G: not ready! Drive remains unchanged, press a key."},
  };
  for (const Case& c : cases) {
    ChangeTo({c.key}, true);
    EXPECT_NE(LastBottomRow().find(c.text), std::string::npos) << LastBottomRow();
    EXPECT_EQ(h.fs.CurrentDirectory(), "/data/");
    EXPECT_EQ(h.editor.view.currentIndex, index);
    EXPECT_EQ(h.editor.view.currentRecord->FullName(), "b.txt");
  }
}

TEST_F(DriveTest, EmptyDriveReturnsToTheOldDirectory) {
  h.Start();
  ChangeTo({'e'}, true);
  EXPECT_NE(LastBottomRow().find("There are no files on drive E:. Press any key."),
            std::string::npos)
      << LastBottomRow();
  EXPECT_EQ(h.fs.CurrentDirectory(), "/data/");
  EXPECT_GE(IndexOf("a.txt"), 0);
  EXPECT_EQ(h.term.RowText(2).substr(0, 6), "/data/");
}

// A drive whose directory cannot be listed is named so, and its empty
// list writes nothing.
TEST_F(DriveTest, ADriveThatCannotBeListedSaysSoAndWritesNothing) {
  h.fs.AddFile("/mnt/d/DESCRIPT.ION", "on-d.txt kept\r\n");
  h.fs.FailListing("/mnt/d", kDosNotReady);
  h.Start();
  ChangeTo({'d'}, true);
  EXPECT_NE(LastBottomRow().find("Unable to read directory !"), std::string::npos)
      << LastBottomRow();
  EXPECT_EQ(h.fs.CurrentDirectory(), "/mnt/d/");
  EXPECT_EQ(h.editor.view.Count(), 0);
  h.Key(kKeyF2);  // an empty list takes no F2
  EXPECT_EQ(h.fs.Contents("/mnt/d/DESCRIPT.ION"), "on-d.txt kept\r\n");
  h.term.PushSnapshot();
  h.term.PushKey(' ');
  EXPECT_FALSE(SaveDescriptions(&h.editor));
  EXPECT_NE(LastBottomRow().find("Unable to write DESCRIPT.ION !"), std::string::npos)
      << LastBottomRow();
  EXPECT_EQ(h.fs.Contents("/mnt/d/DESCRIPT.ION"), "on-d.txt kept\r\n");
}

TEST_F(DriveTest, EachDriveKeepsItsCurrentDirectory) {
  h.Start();
  ChangeTo({'d'});
  Select("sub");
  h.Key(kKeyF4);
  ASSERT_EQ(h.fs.CurrentDirectory(), "/mnt/d/sub/");
  ChangeTo({'c'});
  EXPECT_EQ(h.fs.CurrentDirectory(), "/data/");
  ChangeTo({'D'});
  EXPECT_EQ(h.fs.CurrentDirectory(), "/mnt/d/sub/");
  EXPECT_GE(IndexOf("deep.txt"), 0);
}

TEST_F(DriveTest, ChangedDescriptionsAreOfferedForSavingFirst) {
  h.Start();
  Select("a.txt");
  h.Type("z");
  h.term.PushSnapshot();
  h.term.PushKey('Y');
  ChangeTo({'d'});
  EXPECT_NE(h.term.snapshots.at(0).rows[24].find("Shall they be saved (Y/N) ?"),
            std::string::npos);
  EXPECT_EQ(h.fs.Contents("/data/descript.ion").substr(0, 13), "a.txt zirst\r\n");
  EXPECT_EQ(h.fs.CurrentDirectory(), "/mnt/d/");
}

TEST_F(ExternalCommandsTest, DeleteRereadsTheList) {
  h.Start();
  Select("b.txt");
  h.Key(kKeyF8);
  EXPECT_EQ(h.fs.Contents("/data/b.txt"), "");
  FindRecord rec;
  EXPECT_NE(h.fs.Stat("/data/b.txt", &rec), kDosOk);
  EXPECT_EQ(IndexOf("b.txt"), -1);
  EXPECT_EQ(h.editor.view.currentIndex, 0);
  EXPECT_EQ(h.term.Pending(), 0u);  // no question, no message
}

TEST_F(ExternalCommandsTest, DeleteWithChangesAsksFirstAndEditGoesOff) {
  h.Start();
  Select("a.txt");
  h.Type("q");
  Select("b.txt");
  h.term.PushSnapshot();
  h.term.PushKey('N');
  h.Key(kKeyAltK);
  EXPECT_NE(h.term.snapshots.at(0).rows[24].find("Shall they be saved (Y/N) ?"),
            std::string::npos);
  FindRecord rec;
  EXPECT_NE(h.fs.Stat("/data/b.txt", &rec), kDosOk);
  EXPECT_FALSE(h.editor.modified);
  EXPECT_EQ(h.Desc(IndexOf("a.txt")), "first");
  EXPECT_EQ(h.term.RowText(25).find("Edit"), std::string::npos);
}

TEST_F(ExternalCommandsTest, FailedDeleteGivesItsMessageAndRereads) {
  h.fs.AddFile("/data/r.txt", "", 0, kAttrReadOnly);
  h.fs.FailPath("/data/b.txt", kDosAccessDenied);
  h.Start();
  h.fs.AddFile("/data/later.txt", "");
  for (const char* name : {"b.txt", "r.txt", "docs"}) {
    Select(name);
    h.term.PushSnapshot();
    h.term.PushKey(' ');
    h.Key(kKeyF8);
    EXPECT_NE(LastBottomRow().find(std::string("Can't delete ") + name + "!"),
              std::string::npos)
        << LastBottomRow();
    EXPECT_GE(IndexOf(name), 0);
    EXPECT_GE(IndexOf("later.txt"), 0);
    EXPECT_EQ(h.editor.view.currentIndex, 0);
  }
}

}  // namespace
}  // namespace kestra
