#include "library/terminal/terminal_guard.h"

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include "library/program/fatal_error.h"

namespace kestra {
namespace {

// Everything a signal handler reads is set before the handlers are
// installed, or is a lock-free flag.
int guard_fd = -1;
struct termios saved_termios;
char restore_bytes[512];
volatile sig_atomic_t restore_length = 0;
volatile sig_atomic_t armed = 0;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGABRT, SIGQUIT};

void OnSignal(int sig) {
  RestoreTerminal();
  // The handler was installed to run once: the default action follows.
  raise(sig);
}

void OnExit() { RestoreTerminal(); }

}  // namespace

bool InstallTerminalGuard(int fd, bool guard_interrupt) {
  if (tcgetattr(fd, &saved_termios) != 0) return false;
  guard_fd = fd;
  armed = 1;
  struct sigaction sa;
  memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  for (int sig : kSignals)
    if (sig != SIGINT || guard_interrupt) sigaction(sig, &sa, nullptr);
  SetFatalErrorHook(RestoreTerminal);
  static bool at_exit_set = false;
  if (!at_exit_set) {
    atexit(OnExit);
    at_exit_set = true;
  }
  return true;
}

void SetTerminalRestoreSequence(std::string_view bytes) {
  restore_length = 0;
  const size_t n = bytes.size() < sizeof restore_bytes ? bytes.size()
                                                       : sizeof restore_bytes - 1;
  memcpy(restore_bytes, bytes.data(), n);
  restore_length = sig_atomic_t(n);
}

namespace {

// Writes the restore sequence and sets the saved settings.
void PutTerminalBack() {
  size_t done = 0;
  const size_t length = size_t(restore_length);
  while (done < length) {
    const ssize_t n = write(guard_fd, restore_bytes + done, length - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  tcsetattr(guard_fd, TCSADRAIN, &saved_termios);
}

}  // namespace

void RestoreTerminal() {
  if (!armed || guard_fd < 0) return;
  armed = 0;
  PutTerminalBack();
}

void ResetTerminal() {
  if (guard_fd >= 0) PutTerminalBack();
}

void RearmTerminalGuard() {
  if (guard_fd >= 0) armed = 1;
}

}  // namespace kestra
