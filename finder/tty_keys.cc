#include "finder/tty_keys.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "finder/break_flag.h"

namespace kestra {

namespace {

// The terminal whose mode was changed and the mode to put back; read by
// the signal handlers, so plain values only.
volatile sig_atomic_t g_tty_fd = -1;
struct termios g_saved_mode;

void OnTerminate(int sig) {
  RestoreTerminalMode();
  signal(sig, SIG_DFL);
  raise(sig);
}

void RestoreAtExit() { RestoreTerminalMode(); }

}  // namespace

void RestoreTerminalMode() {
  const int fd = g_tty_fd;
  if (fd < 0) return;
  tcsetattr(fd, TCSANOW, &g_saved_mode);
  g_tty_fd = -1;
}

TtyKeySource::~TtyKeySource() {
  if (fd_ < 0) return;
  RestoreTerminalMode();
  close(fd_);
}

bool TtyKeySource::Open() {
  fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) return false;
  struct termios mode;
  if (tcgetattr(fd_, &mode) != 0) {
    close(fd_);
    fd_ = -1;
    return false;
  }
  g_saved_mode = mode;
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    atexit(RestoreAtExit);
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    sigaction(SIGQUIT, &action, nullptr);
  }
  g_tty_fd = fd_;
  // Keys come one by one, unechoed; Ctrl-C is read as a key. Output
  // processing stays on, so line ends still return the cursor.
  mode.c_lflag &= ~tcflag_t(ICANON | ECHO | ISIG);
  mode.c_iflag &= ~tcflag_t(IXON | ICRNL);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSANOW, &mode);
  return true;
}

bool TtyKeySource::KeyWaiting() {
  if (fd_ < 0) return false;
  struct pollfd p = {fd_, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

int TtyKeySource::ReadKey() {
  if (fd_ < 0) return -1;
  for (;;) {
    unsigned char c;
    ssize_t n = read(fd_, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) {
      if (BreakRequested()) return kBreakKey;
      continue;
    }
    return -1;
  }
}

bool TerminalSize(int fd, int* rows, int* columns) {
  struct winsize size;
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
    return false;
  *rows = size.ws_row;
  *columns = size.ws_col;
  return true;
}

}  // namespace kestra
