// The pager's keyboard: the controlling terminal (/dev/tty) read byte by
// byte without line editing or echo, and its mode restored at every end.
#ifndef KESTRA_FINDER_TTY_KEYS_H_
#define KESTRA_FINDER_TTY_KEYS_H_

#include "finder/output.h"

namespace kestra {

/// Keys from /dev/tty. While one exists the terminal delivers each key at
/// once, without echo, and Ctrl-C arrives as a key (byte 3) rather than as
/// a signal. The terminal's mode comes back when it is destroyed, at exit,
/// and on SIGTERM and SIGHUP.
class TtyKeySource : public KeySource {
 public:
  TtyKeySource() = default;
  ~TtyKeySource() override;
  TtyKeySource(const TtyKeySource&) = delete;
  TtyKeySource& operator=(const TtyKeySource&) = delete;

  /// Opens the terminal and sets its mode; false when there is none.
  bool Open();

  bool KeyWaiting() override;
  int ReadKey() override;

 private:
  int fd_ = -1;
};

/// Puts back the terminal mode a TtyKeySource changed, if any. Safe to call
/// more than once and from a signal handler.
void RestoreTerminalMode();

/// The rows and columns of the terminal on fd; false when fd is none.
bool TerminalSize(int fd, int* rows, int* columns);

}  // namespace kestra

#endif  // KESTRA_FINDER_TTY_KEYS_H_
