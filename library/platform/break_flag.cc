#include "library/platform/break_flag.h"

#include <signal.h>

#include <atomic>
#include <cstring>

namespace kestra {

namespace break_flag_detail {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free,
              "the break flag is set from a signal handler");

}  // namespace break_flag_detail

namespace {

using break_flag_detail::requested;

void OnInterrupt(int) { requested.store(true, std::memory_order_relaxed); }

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

void RequestBreak() { requested.store(true, std::memory_order_relaxed); }

void ClearBreak() { requested.store(false, std::memory_order_relaxed); }

}  // namespace kestra
