// How often a thread has waited for something outside the processor: the
// disk, the network, another thread.
#ifndef KESTRA_LIBRARY_PLATFORM_THREAD_WAITS_H_
#define KESTRA_LIBRARY_PLATFORM_THREAD_WAITS_H_

#include <cstdint>

namespace kestra {

/// How many times the calling thread has given up the processor to wait
/// since it started (a time slice taken by another program does not
/// count). Where the system cannot tell, a count that grows with every
/// call, so that every stretch between two calls counts as waiting.
uint64_t ThreadWaitCount();

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_THREAD_WAITS_H_
