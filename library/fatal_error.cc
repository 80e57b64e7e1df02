/*
 * Ends the program on an unrecoverable error: a registered hook runs once, then the message is
 * written directly to standard output and the process exits with status 255.
 */
#include "library/fatal_error.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace kestra {

static void (*g_fatal_hook)() = nullptr;

void SetFatalErrorHook(void (*hook)()) { g_fatal_hook = hook; }

void RaiseError(std::string_view message) {
  if (g_fatal_hook != nullptr) {
    void (*hook)() = g_fatal_hook;
    g_fatal_hook = nullptr;  // a failure inside the hook must not loop
    hook();
  }
  fflush(stdout);
  size_t done = 0;
  while (done < message.size()) {
    ssize_t n = write(STDOUT_FILENO, message.data() + done, message.size() - done);
    // Stops on a write error or a zero-byte write instead of looping.
    if (n <= 0) break;
    done += size_t(n);
  }
  _exit(255);
}

}  // namespace kestra
