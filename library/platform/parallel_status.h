// Reading the status of a large directory's entries on a few threads: how
// many threads to take, and the work split into contiguous slices, one per
// thread, so that each thread writes only its own entries.
#ifndef KESTRA_LIBRARY_PLATFORM_PARALLEL_STATUS_H_
#define KESTRA_LIBRARY_PLATFORM_PARALLEL_STATUS_H_

#include <cstddef>
#include <functional>

namespace kestra {

/// The fewest entries whose status is read on more than one thread: for
/// fewer, starting the threads costs about what they save.
constexpr size_t kParallelStatusFrom = 1024;

/// The most threads that read the statuses of one directory.
constexpr int kMaxStatusThreads = 4;

/// A status-thread setting that takes the processors the process may run
/// on.
constexpr int kStatusThreadsAutomatic = 0;

/// How many threads read the status of count entries: one for fewer than
/// kParallelStatusFrom; otherwise setting, or with kStatusThreadsAutomatic
/// (or a setting below 1) the processors given; at most kMaxStatusThreads
/// either way.
int StatusThreads(size_t count, int setting, int processors);

/// Calls work(begin, end) for the indexes 0 to count - 1, split into
/// threads contiguous slices of nearly equal size (fewer when count is
/// smaller), each index in exactly one slice: the first slice on the
/// calling thread, each other one on a thread of its own. Returns when
/// every slice is done. A slice whose thread cannot be started is worked
/// on the calling thread. work must not throw, and must touch only what
/// its own slice owns.
void ForEachSlice(size_t count, int threads,
                  const std::function<void(size_t begin, size_t end)>& work);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_PARALLEL_STATUS_H_
