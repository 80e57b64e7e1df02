// Kills a save at every step and checks that the previous or the new
// descriptions are always complete in DESCRIPT.ION or DESCRIPT.OLD, and
// that the editor started again shows one of the two, never none.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "editor/editor.h"
#include "editor/load_save.h"
#include "library/platform/real_file_system.h"
#include "testing/fake_environment.h"
#include "testing/memory_terminal.h"
#include "testing/scoped_temp_dir.h"

namespace kestra {
namespace {

// The real file system, with the process killed at one chosen point: just
// before or just after a change to the disk, or halfway through writing.
class KillingFileSystem : public RealFileSystem {
 public:
  explicit KillingFileSystem(int kill_at) : kill_at_(kill_at) {}

  int Rename(const std::string& from, const std::string& to) override {
    Point();
    const int r = RealFileSystem::Rename(from, to);
    Point();
    return r;
  }
  int Remove(const std::string& path) override {
    Point();
    const int r = RealFileSystem::Remove(path);
    Point();
    return r;
  }
  int SetAttributes(const std::string& path, uint8_t attr) override {
    Point();
    const int r = RealFileSystem::SetAttributes(path, attr);
    Point();
    return r;
  }
  int ReplaceFile(const std::string& from, const std::string& to) override {
    Point();
    const int r = RealFileSystem::ReplaceFile(from, to);
    Point();
    return r;
  }
  int SyncDirectory(const std::string& dir) override {
    Point();
    const int r = RealFileSystem::SyncDirectory(dir);
    Point();
    return r;
  }
  int WriteFileDurably(const std::string& path, std::string_view contents,
                       int permissions, WriteFailure* failure) override {
    Point();
    if (step_++ == kill_at_) {
      // Killed halfway: the file holds the first half.
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0 && write(fd, contents.data(), contents.size() / 2) < 0) _exit(4);
      raise(SIGKILL);
    }
    const int r = RealFileSystem::WriteFileDurably(path, contents, permissions, failure);
    Point();
    return r;
  }

 private:
  void Point() {
    if (step_++ == kill_at_) raise(SIGKILL);
  }
  int kill_at_;
  int step_ = 0;
};

std::string Slurp(const std::string& path, bool* exists) {
  std::ifstream in(path, std::ios::binary);
  *exists = bool(in);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The descriptions of a.txt and b.txt as the editor shows them after a
// fresh load of dir.
std::pair<std::string, std::string> LoadedDescriptions(const std::string& dir) {
  RealFileSystem fs;
  FakeEnvironment env;
  MemoryTerminal term;
  term.PushKey(' ');  // for a message the load may show
  Editor e(&term, &fs, &env);
  e.settings.useLocale = false;
  e.screen.InitScreen();
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr || fs.ChangeDirectory(dir) != kDosOk) return {};
  LoadDirectory(&e);
  std::pair<std::string, std::string> descs;
  for (int i = 0; i < e.view.CurrentList->Count(); ++i) {
    const FileRecord* rec = e.view.CurrentList->At(i);
    if (rec->FullName() == "a.txt") descs.first = rec->GetDesc();
    if (rec->FullName() == "b.txt") descs.second = rec->GetDesc();
  }
  if (chdir(cwd) != 0) return {};
  return descs;
}

// The directory holds DESCRIPT.ION, DESCRIPT.ION beside a stale backup, or
// only the backup of a save cut short; a save of one changed description
// is killed at every step in turn.
TEST(SaveCrashTest, EveryKillLeavesCompleteContents) {
  const ScopedTempDir tmp;
  const std::string& dir = tmp.path();
  const std::string old_text = "a.txt the old first\r\nb.txt the old second\r\n";
  const std::string new_text = "a.txt the new first line\r\nb.txt the old second\r\n";
  const std::string stale_text = "a.txt stale\r\nb.txt stale\r\n";
  const std::pair<std::string, std::string> old_descs{"the old first", "the old second"};
  const std::pair<std::string, std::string> new_descs{"the new first line",
                                                      "the old second"};
  WriteFile(dir + "/a.txt", "a");
  WriteFile(dir + "/b.txt", "b");

  enum Start { kFileOnly, kStaleBackup, kBackupOnly };
  for (Start start : {kFileOnly, kStaleBackup, kBackupOnly}) {
    int kills = 0;
    bool finished = false;
    for (int kill_at = 0; kill_at < 100 && !finished; ++kill_at) {
      for (const char* name : {"DESCRIPT.ION", "DESCRIPT.OLD", ".descript.new"})
        unlink((dir + "/" + name).c_str());
      if (start != kBackupOnly) WriteFile(dir + "/DESCRIPT.ION", old_text);
      if (start == kStaleBackup) WriteFile(dir + "/DESCRIPT.OLD", stale_text);
      if (start == kBackupOnly) WriteFile(dir + "/DESCRIPT.OLD", old_text);
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(5);
        KillingFileSystem fs(kill_at);
        FakeEnvironment env;
        MemoryTerminal term;
        term.PushKey(' ');  // for the message of restored descriptions
        Editor e(&term, &fs, &env);
        e.screen.InitScreen();
        LoadDirectory(&e);
        for (int i = 0; i < e.view.CurrentList->Count(); ++i)
          if (e.view.CurrentList->At(i)->FullName() == "a.txt")
            e.view.CurrentList->At(i)->AssignDesc("the new first line");
        _exit(SaveDescriptions(&e) ? 0 : 3);
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      bool ion_exists, old_exists, scratch_exists;
      const std::string ion = Slurp(dir + "/DESCRIPT.ION", &ion_exists);
      const std::string old = Slurp(dir + "/DESCRIPT.OLD", &old_exists);
      Slurp(dir + "/.descript.new", &scratch_exists);
      // Started again, the editor shows the old or the new descriptions.
      const auto shown = LoadedDescriptions(dir);
      if (WIFSIGNALED(status)) {
        ASSERT_EQ(WTERMSIG(status), SIGKILL);
        ++kills;
        const bool ion_whole = ion_exists && (ion == old_text || ion == new_text);
        const bool old_whole = old_exists && (old == old_text || old == new_text);
        EXPECT_TRUE(ion_whole || old_whole) << "start " << start << ", step " << kill_at;
        EXPECT_TRUE(shown == old_descs || shown == new_descs)
            << "start " << start << ", killed at step " << kill_at << ": shown \""
            << shown.first << "\", \"" << shown.second << "\"";
        continue;
      }
      // The save ran to its end: the new file, and no backup.
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(ion, new_text) << "start " << start;
      EXPECT_FALSE(old_exists) << "start " << start;
      EXPECT_FALSE(scratch_exists) << "start " << start;
      EXPECT_EQ(shown, new_descs);
      finished = true;
    }
    EXPECT_TRUE(finished) << "start " << start;
    // write (before, halfway, after), syncs, renames, erases
    EXPECT_GE(kills, 8) << "start " << start;
  }
}

}  // namespace
}  // namespace kestra
