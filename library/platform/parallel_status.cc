#include "library/platform/parallel_status.h"

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

namespace kestra {

int StatusThreads(size_t count, int setting, int processors) {
  if (count < kParallelStatusFrom) return 1;
  const int wanted = setting >= 1 ? setting : processors;
  return std::clamp(wanted, 1, kMaxStatusThreads);
}

void ForEachSlice(size_t count, int threads,
                  const std::function<void(size_t begin, size_t end)>& work) {
  const size_t slices = std::clamp<size_t>(size_t(std::max(threads, 1)), 1,
                                           std::max<size_t>(count, 1));
  // Slice i runs from count * i / slices to count * (i + 1) / slices.
  const auto bound = [count, slices](size_t i) {
    return count / slices * i + count % slices * i / slices;
  };
  std::vector<std::thread> started;
  size_t next = 1;  // the first slice no thread was started for
  try {
    started.reserve(slices - 1);
    for (; next < slices; ++next)
      started.emplace_back(std::cref(work), bound(next), bound(next + 1));
  } catch (...) {
    // A thread could not be started, or had no memory: this slice and
    // those after it run here.
  }
  work(bound(0), bound(1));
  for (size_t i = next; i < slices; ++i) work(bound(i), bound(i + 1));
  for (std::thread& thread : started) thread.join();
}

}  // namespace kestra
