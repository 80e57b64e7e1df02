// Ctrl-C as Ctrl-Break: the signal only sets a flag, which the output, the
// walk, the pager and the archive readers check. The flag is a lock-free
// atomic, so any thread may ask it, as often as it likes.
#ifndef KESTRA_LIBRARY_PLATFORM_BREAK_FLAG_H_
#define KESTRA_LIBRARY_PLATFORM_BREAK_FLAG_H_

namespace kestra {

/// Installs the SIGINT handler that requests a break, and ignores SIGPIPE
/// so that a closed pipe shows as a failed write.
void InstallBreakHandler();

/// Tells whether a break was requested.
bool BreakRequested();

/// Requests a break (as SIGINT does).
void RequestBreak();

/// Forgets a requested break (for tests).
void ClearBreak();

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_BREAK_FLAG_H_
