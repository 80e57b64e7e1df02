/*
 * Runs RaiseError and CheckNil in forked children with standard output on a pipe, because
 * RaiseError ends the process it runs in. Each test checks the exact bytes written and an exit
 * code of 255, and that a set hook writes before the message.
 */
#include "library/program/fatal_error.h"

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace kestra {
namespace {

// Runs body in a child with standard output on a pipe; gives back what it
// wrote and its exit status.
std::string RunInChild(const std::function<void()>& body, int* status) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  // The child writes into the pipe. It reaches _exit(0) only if body returns, so a status of 0
  // shows that the body did not stop the program.
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    body();
    _exit(0);
  }
  // The parent closes its own write end, so that read sees end of file once the child exits;
  // otherwise the loop would block.
  close(fds[1]);
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
  close(fds[0]);
  waitpid(pid, status, 0);
  return out;
}

int g_hook_calls = 0;
void CountingHook() {
  ++g_hook_calls;
  (void)write(STDOUT_FILENO, "[hook]", 6);
}

TEST(FatalError, RaiseErrorWritesMessageWithoutLineEndAndEndsWith255) {
  int status = 0;
  std::string out = RunInChild(
      [] { RaiseError("AssignDesc: NIL Pointer detected!"); }, &status);
  EXPECT_EQ(out, "AssignDesc: NIL Pointer detected!");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
}

TEST(FatalError, HookRunsBeforeTheMessage) {
  int status = 0;
  std::string out = RunInChild(
      [] {
        // The hook is set inside the child, so it never stays installed in the test process.
        SetFatalErrorHook(CountingHook);
        RaiseError("boom");
      },
      &status);
  EXPECT_EQ(out, "[hook]boom");
  EXPECT_EQ(WEXITSTATUS(status), 255);
}

TEST(FatalError, CheckNilStopsOnNullOnly) {
  int value = 7;
  EXPECT_EQ(CheckNil(&value), &value);
  int status = 0;
  std::string out = RunInChild(
      [] {
        int* none = nullptr;
        CheckNil(none);
      },
      &status);
  EXPECT_EQ(out, "NIL Pointer detected!");
  EXPECT_EQ(WEXITSTATUS(status), 255);
}

}  // namespace
}  // namespace kestra
