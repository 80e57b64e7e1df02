#include "library/program/fatal_error.h"

#include <cstdio>
#include <cstdlib>

#include "library/platform/output_descriptor.h"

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
  WriteAll(kStandardOutput, message);
  std::_Exit(255);
}

}  // namespace kestra
