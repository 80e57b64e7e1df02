#include "library/terminal/tty_key_source.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "library/platform/break_flag.h"
#include "library/terminal/terminal_guard.h"

namespace kestra {

namespace {

// The byte Ctrl-C gives in raw mode.
constexpr int kCtrlC = 3;

}  // namespace

TtyKeySource::~TtyKeySource() {
  if (fd_ < 0) return;
  RestoreTerminal();
  close(fd_);
}

bool TtyKeySource::Open() {
  fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) return false;
  struct termios mode;
  if (tcgetattr(fd_, &mode) != 0 || !InstallTerminalGuard(fd_, false)) {
    close(fd_);
    fd_ = -1;
    return false;
  }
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
    const ssize_t n = read(fd_, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) {
      if (BreakRequested()) return kCtrlC;
      continue;
    }
    return -1;
  }
}

}  // namespace kestra
