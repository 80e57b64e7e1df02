/*
 * Checks the terminal guard on a pseudo terminal. Each test forks a child that sends its standard
 * output to the slave side, installs the guard there, sets a restore sequence and switches to raw
 * mode, then leaves by a signal, a fatal error or an exit. The parent waits for the child,
 * compares the slave's flags with those read in SetUp, and looks for the restore sequence among
 * the bytes read from the master. One test runs without a child and gives the guard a file that is
 * no terminal.
 */
#include "library/terminal/terminal_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "library/program/fatal_error.h"

namespace kestra {
namespace {

// A pseudo terminal whose settings a child changes and then leaves in
// one of several ways.
class TerminalGuardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // O_NOCTTY keeps the pseudo terminal from becoming the test process's controlling terminal;
    // grantpt and unlockpt must succeed before the slave can be opened.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
  }
  void TearDown() override {
    close(slave_);
    close(master_);
  }

  // Runs leave in a child that guards the terminal and puts it in raw
  // mode; gives the wait status.
  template <typename Leave>
  int RunChild(Leave leave) {
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(slave_, STDOUT_FILENO);
      // Exit status 7 means the guard refused the terminal and 9 that leave returned; neither
      // matches what any test expects.
      if (!InstallTerminalGuard(STDOUT_FILENO)) _exit(7);
      SetTerminalRestoreSequence("<restored>");
      struct termios raw = before_;
      cfmakeraw(&raw);
      tcsetattr(STDOUT_FILENO, TCSANOW, &raw);
      leave();
      _exit(9);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }

  std::string Output() {
    std::string out;
    char buffer[256];
    struct pollfd p = {master_, POLLIN, 0};
    // Reads until no byte arrives for 100 ms, so each call drains the master and the next child's
    // check sees only its own output.
    while (poll(&p, 1, 100) > 0) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, size_t(n));
    }
    return out;
  }

  void ExpectRestored() {
    struct termios after;
    ASSERT_EQ(tcgetattr(slave_, &after), 0);
    EXPECT_EQ(after.c_lflag, before_.c_lflag);
    EXPECT_EQ(after.c_iflag, before_.c_iflag);
    EXPECT_EQ(after.c_oflag, before_.c_oflag);
    EXPECT_NE(Output().find("<restored>"), std::string::npos);
  }

  int master_ = -1;
  int slave_ = -1;
  struct termios before_;
};

TEST_F(TerminalGuardTest, FatalSignalsRestoreAndStillEndTheProgram) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGABRT}) {
    const int status = RunChild([sig] { raise(sig); });
    ASSERT_TRUE(WIFSIGNALED(status)) << sig;
    // The guard must restore the terminal and then let the same signal end the process.
    EXPECT_EQ(WTERMSIG(status), sig);
    ExpectRestored();
  }
}

TEST_F(TerminalGuardTest, FatalErrorRestoresBeforeItsMessage) {
  const int status = RunChild([] { RaiseError("boom"); });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
  ExpectRestored();
}

TEST_F(TerminalGuardTest, NormalExitRestoresOnce) {
  const int status = RunChild([] {
    RestoreTerminal();
    exit(0);  // the exit handler finds nothing more to do
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  struct termios after;
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_EQ(after.c_lflag, before_.c_lflag);
  const std::string out = Output();
  // find equals rfind only when there is at most one occurrence; the next line rules out none.
  EXPECT_EQ(out.find("<restored>"), out.rfind("<restored>"));
  EXPECT_NE(out.find("<restored>"), std::string::npos);
}

TEST(TerminalGuardNoTerminalTest, RefusesAFileThatIsNoTerminal) {
  const int fd = open("/dev/null", O_RDWR);
  EXPECT_FALSE(InstallTerminalGuard(fd));
  close(fd);
}

}  // namespace
}  // namespace kestra
