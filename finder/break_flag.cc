#include "finder/break_flag.h"

#include <signal.h>

#include <cstring>

namespace kestra {

namespace {

volatile sig_atomic_t g_break = 0;

void OnInterrupt(int) { g_break = 1; }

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

bool BreakRequested() { return g_break != 0; }

void RequestBreak() { g_break = 1; }

void ClearBreak() { g_break = 0; }

}  // namespace kestra
