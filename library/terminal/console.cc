#include "library/terminal/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace kestra {

bool IsTerminal(int fd) { return isatty(fd) == 1; }

bool TerminalSize(int fd, int* rows, int* columns) {
  struct winsize size;
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
    return false;
  *rows = size.ws_row;
  *columns = size.ws_col;
  return true;
}

}  // namespace kestra
