// The keys of the controlling terminal (/dev/tty), read byte by byte
// without line editing or echo, for a program whose output may go
// elsewhere. The terminal guard puts the terminal's mode back.
#ifndef KESTRA_LIBRARY_TERMINAL_TTY_KEY_SOURCE_H_
#define KESTRA_LIBRARY_TERMINAL_TTY_KEY_SOURCE_H_

#include "library/terminal/key_source.h"

namespace kestra {

/// Keys from /dev/tty. While one is open the terminal delivers each key at
/// once, without echo, and Ctrl-C arrives as a key (byte 3) rather than as
/// a signal. The terminal guard is installed on it (SIGINT left to the
/// caller), so its mode comes back when the source is destroyed, at exit,
/// at a fatal error and on the guard's signals.
class TtyKeySource : public KeySource {
 public:
  TtyKeySource() = default;
  ~TtyKeySource() override;
  TtyKeySource(const TtyKeySource&) = delete;
  TtyKeySource& operator=(const TtyKeySource&) = delete;

  /// Opens the terminal and sets its mode; false when there is none.
  bool Open();

  bool KeyWaiting() override;
  /// A read interrupted once a break was requested gives Ctrl-C (3);
  /// other interruptions are passed over.
  int ReadKey() override;

 private:
  int fd_ = -1;
};

}  // namespace kestra

#endif  // KESTRA_LIBRARY_TERMINAL_TTY_KEY_SOURCE_H_
