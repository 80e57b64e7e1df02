// The editor on each description file of the corpus that tests/desc_corpus.sh
// writes (files as other programs write them), on the real file system and
// the in-memory terminal: the descriptions show decoded, F2 with no edit
// writes the file back as it was (one blank after a tab, the lines of a
// deleted entry gone), and after one description is edited with a typed
// character every other line is unchanged.
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "editor/browser.h"
#include "editor/command_line.h"
#include "editor/editor.h"
#include "editor/startup.h"
#include "library/platform/cp437.h"
#include "library/platform/process.h"
#include "library/platform/real_file_system.h"
#include "testing/fake_environment.h"
#include "testing/fixtures.h"
#include "testing/memory_terminal.h"
#include "testing/scoped_temp_dir.h"

namespace kestra {
namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each corpus directory: the code page set for it (none: the default), an
// entry, the first ten cells of its description as shown, the character
// typed over its first one, and the file expected after F2 with no edit
// and after the edit. An expected file given as a fragment pair is the
// file as written by the generator with the one fragment replaced.
struct Form {
  const char* dir;
  const char* codepage;
  const char* entry;
  const char* shown;
  char32_t typed;
  std::string unedited;  // empty: the generator's bytes
  std::string edited;    // whole file, or empty for the fragments below
  std::string from;
  std::string to;
};

const Form kForms[] = {
    {"cp866", "866", "readme.txt", "Привет, ми", U'Ж', "", "", "\x8F\xE0\xA8\xA2",
     "\x86\xE0\xA8\xA2"},
    {"cp1251", "1251", "readme.txt", "Привет, ми", U'Ж', "", "", "\xCF\xF0\xE8\xE2",
     "\xC6\xF0\xE8\xE2"},
    {"koi8r", "koi8-r", "readme.txt", "Привет, ми", U'Ж', "", "", "\xF0\xD2\xC9\xD7",
     "\xF6\xD2\xC9\xD7"},
    {"utf16le", nullptr, "readme.txt", "Привет, ми", U'Ж', "", "",
     std::string("\x1F\x04\x40\x04", 4), std::string("\x16\x04\x40\x04", 4)},
    {"utf16be", nullptr, "readme.txt", "Привет, ми", U'Ж', "", "",
     std::string("\x04\x1F\x04\x40", 4), std::string("\x04\x16\x04\x40", 4)},
    {"names1251", "1251", "Привет.txt", "Файл с опи", U'Ж', "", "", "\xD4\xE0\xE9\xEB",
     "\xC6\xE0\xE9\xEB"},
    {"tabs", nullptr, "readme.txt", "Separated ", U'X',
     "\"my file.txt\" Quoted, then a tab\r\nreadme.txt Separated by a tab\r\n",
     "\"my file.txt\" Quoted, then a tab\r\nreadme.txt Xeparated by a tab\r\n", "", ""},
    {"continued", nullptr, "readme.txt", "Read me fi", U'X',
     "  Collection of tools\r\n\t(c) somebody\r\n"
     "readme.txt Read me first\r\n  and then the needle\r\n\tthird line\r\n"
     "setup.exe Installs it\r\n",
     "  Collection of tools\r\n\t(c) somebody\r\n"
     "readme.txt Xead me first\r\n  and then the needle\r\n\tthird line\r\n"
     "setup.exe Installs it\r\n",
     "", ""},
    {"longcomment", nullptr, "archive.zip", "Line 1 of ", U'X', "", "", "archive.zip Line 1 ",
     "archive.zip Xine 1 "},
    {"ctrld", nullptr, "\x04start", "Begins wit", U'X', "", "", "\"\x04start\" Begins",
     "\"\x04start\" Xegins"},
};

class DescCorpusTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    corpus_ = new ScopedTempDir;
    RealProcessRunner runner;
    ASSERT_EQ(runner.Run("/bin/bash", {SourcePath("tests/desc_corpus.sh"), corpus_->path()}),
              kDosOk);
  }
  static void TearDownTestSuite() {
    delete corpus_;
    corpus_ = nullptr;
  }
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_cwd_ = cwd;
  }
  void TearDown() override { ASSERT_EQ(chdir(old_cwd_.c_str()), 0); }

  static ScopedTempDir* corpus_;
  std::string old_cwd_;
};

ScopedTempDir* DescCorpusTest::corpus_ = nullptr;

// The editor started in dir with the code page given, on a fresh terminal.
struct CorpusEditor {
  CorpusEditor(const std::string& dir, const char* codepage) {
    if (codepage != nullptr) {
      std::ofstream(ini.Path("KESTRA.INI"), std::ios::binary)
          << "[GeneralDisplay]\ncodepage=" << codepage << "\n";
      env.vars["KESTRA"] = ini.path();
    }
    editor.settings.useLocale = false;
    started = StartEditor(&editor, ParseCommandLine({dir}));
    if (started) EnterBrowser(&editor);
  }
  void Key(uint16_t key) { BrowserCommand(&editor, key, 0); }
  void TypeChar(char32_t c) {
    term.PushChar(c);
    const uint16_t key = term.ReadKey();
    BrowserCommand(&editor, key, term.ShiftState());
  }
  // Moves the bar onto the entry named name; false when there is none.
  bool Select(const std::string& name) {
    Key(kKeyCtrlPgUp);
    Key(kKeyUp);
    while (editor.view.currentRecord->FullName() != name) {
      if (editor.view.currentIndex + 1 >= editor.view.Count()) return false;
      Key(kKeyDown);
    }
    return true;
  }
  // The first count cells of the bar's description, as UTF-8.
  std::string Shown(int count) const {
    const int row = editor.view.currentIndex - editor.view.topIndex + 3;
    std::string text;
    for (int c = editor.view.descStartColumn; c < editor.view.descStartColumn + count; ++c)
      for (char32_t ch : term.At(c, row).shown) AppendUtf8(ch, &text);
    return text;
  }

  ScopedTempDir ini;
  RealFileSystem fs;
  FakeEnvironment env;
  MemoryTerminal term{80, 25};
  Editor editor{&term, &fs, &env};
  bool started = false;
};

TEST_F(DescCorpusTest, EveryFormShowsDecodedAndComesBackAsWritten) {
  for (const Form& f : kForms) {
    SCOPED_TRACE(f.dir);
    const std::string dir = corpus_->Path(f.dir);
    const std::string file = dir + "/descript.ion";
    const std::string generated = ReadBytes(file);
    ASSERT_FALSE(generated.empty());
    {
      CorpusEditor q(dir, f.codepage);
      ASSERT_TRUE(q.started);
      ASSERT_TRUE(q.Select(f.entry));
      EXPECT_EQ(q.Shown(10), f.shown);
      q.Key(kKeyF2);
    }
    const std::string unedited = f.unedited.empty() ? generated : f.unedited;
    EXPECT_EQ(ReadBytes(file), unedited);
    {
      CorpusEditor q(dir, f.codepage);
      ASSERT_TRUE(q.started);
      ASSERT_TRUE(q.Select(f.entry));
      q.Key(kKeyHome);
      q.TypeChar(f.typed);
      q.Key(kKeyF2);
    }
    std::string edited = f.edited;
    if (edited.empty()) {
      edited = unedited;
      const size_t at = edited.find(f.from);
      ASSERT_NE(at, std::string::npos);
      ASSERT_EQ(edited.find(f.from, at + 1), std::string::npos);  // one place only
      edited.replace(at, f.from.size(), f.to);
    }
    EXPECT_EQ(ReadBytes(file), edited);
  }
}

}  // namespace
}  // namespace kestra
