// Ctrl-C as Ctrl-Break: the signal only sets a flag, which the output, the
// walk, the pager and the archive readers check. The flag is a lock-free
// atomic, so any thread may ask it, as often as it likes.
#ifndef KESTRA_LIBRARY_PLATFORM_BREAK_FLAG_H_
#define KESTRA_LIBRARY_PLATFORM_BREAK_FLAG_H_

#include <atomic>

namespace kestra {

namespace break_flag_detail {
// Set by the SIGINT handler and RequestBreak; see BreakRequested.
extern std::atomic<bool> requested;
}  // namespace break_flag_detail

/// Installs the SIGINT handler that requests a break, and ignores SIGPIPE
/// so that a closed pipe shows as a failed write.
void InstallBreakHandler();

/// Tells whether a break was requested. Inline, since the output asks it
/// for every line.
inline bool BreakRequested() {
  return break_flag_detail::requested.load(std::memory_order_relaxed);
}

/// Requests a break (as SIGINT does).
void RequestBreak();

/// Forgets a requested break (for tests).
void ClearBreak();

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_BREAK_FLAG_H_
