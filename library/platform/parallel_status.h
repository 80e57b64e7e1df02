// Reading the status of a large directory's entries on a few threads: how
// many threads to take, and the work split into contiguous slices that the
// threads take in turn, so that each writes only the entries of its own
// slices.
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

/// The most indexes ForEachSlice hands over at once.
constexpr size_t kSliceSize = 256;

/// Calls work(begin, end) on contiguous slices of at most kSliceSize
/// indexes that together hold 0 to count - 1, each index once. The calling
/// thread and up to threads - 1 threads of their own (none beyond the
/// number of slices) each take the next slice not yet taken until none is
/// left, so that a thread the system keeps waiting holds up one slice at
/// most. Returns when every slice is done. When a thread cannot be
/// started, the others take its share. work must not throw, and must touch
/// only what its own slice owns.
void ForEachSlice(size_t count, int threads,
                  const std::function<void(size_t begin, size_t end)>& work);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_PARALLEL_STATUS_H_
