#include "library/platform/break_flag.h"

#include <signal.h>

#include <atomic>
#include <cstring>

namespace kestra {

namespace {

std::atomic<bool> g_break{false};
static_assert(std::atomic<bool>::is_always_lock_free,
              "the break flag is set from a signal handler");

void OnInterrupt(int) { g_break.store(true, std::memory_order_relaxed); }

}  // namespace

void InstallBreakHandler() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read of the terminal returns so the break is seen.
  sigaction(SIGINT, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

bool BreakRequested() { return g_break.load(std::memory_order_relaxed); }

void RequestBreak() { g_break.store(true, std::memory_order_relaxed); }

void ClearBreak() { g_break.store(false, std::memory_order_relaxed); }

}  // namespace kestra
