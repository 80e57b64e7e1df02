#include "library/platform/parallel_status.h"

#include <algorithm>
#include <atomic>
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
  const size_t slices = (count + kSliceSize - 1) / kSliceSize;
  std::atomic<size_t> next{0};  // the first index no thread has taken
  const auto take_slices = [count, &next, &work] {
    for (;;) {
      const size_t begin = next.fetch_add(kSliceSize, std::memory_order_relaxed);
      if (begin >= count) return;
      work(begin, std::min(begin + kSliceSize, count));
    }
  };
  const size_t helpers =
      std::min(size_t(std::max(threads, 1)), std::max<size_t>(slices, 1)) - 1;
  std::vector<std::thread> started;
  try {
    started.reserve(helpers);
    for (size_t i = 0; i < helpers; ++i) started.emplace_back(take_slices);
  } catch (...) {
    // A thread could not be started, or had no memory: the threads
    // running take its share.
  }
  take_slices();
  for (std::thread& thread : started) thread.join();
}

}  // namespace kestra
