// Loads and saves on the real file system in a temporary directory: a
// save never loses a description, whatever the directory holds.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/load_save.h"
#include "library/platform/real_file_system.h"
#include "testing/fake_environment.h"
#include "testing/memory_terminal.h"
#include "testing/scoped_temp_dir.h"

namespace kestra {
namespace {

class SaveRealFsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = tmp_.path();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_cwd_ = cwd;
    ASSERT_EQ(fs_.ChangeDirectory(dir_), kDosOk);
    e_.settings.useLocale = false;
    e_.screen.InitScreen();
  }
  void TearDown() override {
    ASSERT_EQ(chdir(old_cwd_.c_str()), 0);
  }
  void Write(const std::string& name, const std::string& contents) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << contents;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The names in the directory, sorted.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    fs_.ListNames(dir_, &names);
    std::sort(names.begin(), names.end());
    return names;
  }
  FileRecord* Find(const std::string& name) {
    const int i = e_.view.CurrentList->FirstThat(
        [&](const FileRecord& r) { return r.FullName() == name; });
    return i < 0 ? nullptr : e_.view.CurrentList->At(i);
  }
  // The bottom row of the n-th picture taken.
  std::string MessageRow(size_t n) { return term_.snapshots.at(n).rows.at(24); }

  const ScopedTempDir tmp_;
  RealFileSystem fs_;
  FakeEnvironment env_;
  MemoryTerminal term_{80, 25};
  Editor e_{&term_, &fs_, &env_};
  std::string dir_, old_cwd_;
};

TEST_F(SaveRealFsTest, ADanglingLinkKeepsItsLine) {
  Write("a.txt", "a");
  ASSERT_EQ(symlink("/media/cdrom/gone", (dir_ + "/dangling").c_str()), 0);
  Write("DESCRIPT.ION", "a.txt first\r\ndangling on the CD\r\n");
  LoadDirectory(&e_);
  ASSERT_EQ(Find("dangling"), nullptr);  // its status cannot be read
  Find("a.txt")->AssignDesc("changed");
  ASSERT_TRUE(SaveDescriptions(&e_));
  EXPECT_EQ(Read("DESCRIPT.ION"), "a.txt changed\r\ndangling on the CD\r\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"DESCRIPT.ION", "a.txt", "dangling"}));
}

// The test runs as root, which reads any file: a child that gives up its
// privileges meets the unreadable file as a user would.
TEST_F(SaveRealFsTest, AnUnreadableDescriptionFileIsNeverReplaced) {
  Write("a.txt", "a");
  const std::string kText = "a.txt years of notes\r\n";
  Write("DESCRIPT.ION", kText);
  ASSERT_EQ(chmod((dir_ + "/DESCRIPT.ION").c_str(), 0), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(dir_.c_str(), 65534, 65534), 0);
  }

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    if (open((dir_ + "/DESCRIPT.ION").c_str(), O_RDONLY) >= 0) _exit(11);
    int failed = 0;
    term_.PushSnapshot();
    term_.PushKey(' ');
    LoadDirectory(&e_);
    if (MessageRow(0).find("Unable to read DESCRIPT.ION !") == std::string::npos)
      failed |= 1;
    if (Find("a.txt") == nullptr) _exit(12);
    Find("a.txt")->AssignDesc("one new note");
    e_.modified = true;
    term_.PushSnapshot();
    term_.PushKey(' ');
    if (SaveDescriptions(&e_)) failed |= 2;
    if (MessageRow(1).find("Unable to write DESCRIPT.ION !") == std::string::npos)
      failed |= 4;
    if (!e_.modified) failed |= 8;
    _exit(failed);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "1 no read message, 2 saved, 4 no write message, 8 Edit off, "
         "10-12 set-up";
  ASSERT_EQ(chmod((dir_ + "/DESCRIPT.ION").c_str(), 0644), 0);
  EXPECT_EQ(Read("DESCRIPT.ION"), kText);
  EXPECT_EQ(Names(), (std::vector<std::string>{"DESCRIPT.ION", "a.txt"}));
}

TEST_F(SaveRealFsTest, ANameNoLineCanHoldKeepsItsDescription) {
  Write("plain", "p");
  Write("say \"hi\" now", "q");
  Write("two\nlines", "l");
  Write("DESCRIPT.ION", "plain old\r\n");
  LoadDirectory(&e_);
  Find("plain")->AssignDesc("new");
  Find("say \"hi\" now")->AssignDesc("a quoted name");
  Find("two\nlines")->AssignDesc("a name with a line end");
  e_.modified = true;
  term_.PushSnapshot();
  term_.PushKey(' ');
  EXPECT_TRUE(SaveDescriptions(&e_));
  EXPECT_EQ(Read("DESCRIPT.ION"), "plain new\r\n");
  EXPECT_EQ(MessageRow(0),
            "       Descriptions not saved: no line can hold \"say \"hi\" now\" "
            "and 1 more       ");
  EXPECT_TRUE(e_.modified);
  EXPECT_EQ(term_.RowText(25).substr(69, 4), "Edit");
  EXPECT_EQ(Find("say \"hi\" now")->GetDesc(), "a quoted name");
}

TEST_F(SaveRealFsTest, NoBackupRemainsAfterASaveEvenAStaleOne) {
  Write("a.txt", "a");
  Write("DESCRIPT.ION", "a.txt current\r\n");
  Write("DESCRIPT.OLD", "a.txt from a save long ago\r\n");
  LoadDirectory(&e_);
  Find("a.txt")->AssignDesc("newest");
  ASSERT_TRUE(SaveDescriptions(&e_));
  EXPECT_EQ(Read("DESCRIPT.ION"), "a.txt newest\r\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"DESCRIPT.ION", "a.txt"}));
  EXPECT_FALSE(e_.modified);
}

TEST_F(SaveRealFsTest, DescriptionsComeBackFromABackupLeftByACutSave) {
  Write("a.txt", "a");
  Write("descript.old", "a.txt kept through the crash\r\n");
  term_.PushSnapshot();
  term_.PushKey(' ');
  LoadDirectory(&e_);
  EXPECT_NE(MessageRow(0).find("Descriptions restored from DESCRIPT.OLD"),
            std::string::npos);
  EXPECT_TRUE(e_.modified);
  EXPECT_EQ(term_.RowText(25).substr(69, 4), "Edit");
  EXPECT_EQ(Find("descript.old"), nullptr);  // hidden, as the file it stands for
  ASSERT_NE(Find("a.txt"), nullptr);
  EXPECT_EQ(Find("a.txt")->GetDesc(), "kept through the crash");

  ASSERT_TRUE(SaveDescriptions(&e_));
  EXPECT_EQ(Read("descript.ion"), "a.txt kept through the crash\r\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "descript.ion"}));
  EXPECT_FALSE(e_.modified);
}

}  // namespace
}  // namespace kestra
