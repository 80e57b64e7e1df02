#include "library/platform/thread_waits.h"

#include <sys/resource.h>

namespace kestra {

uint64_t ThreadWaitCount() {
#ifdef RUSAGE_THREAD
  // The voluntary context switches: the thread blocked, on a read from the
  // disk, a lock or a sleep. Being preempted is involuntary.
  struct rusage usage;
  if (getrusage(RUSAGE_THREAD, &usage) == 0) return uint64_t(usage.ru_nvcsw);
#endif
  thread_local uint64_t calls = 0;
  return ++calls;
}

}  // namespace kestra
