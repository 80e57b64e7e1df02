#include "library/platform/parallel_status.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace kestra {
namespace {

TEST(StatusThreadsTest, ManyEntriesTakeTheSettingOrTheProcessorsUpToFour) {
  struct Case {
    size_t count;
    int setting;
    int processors;
    int threads;
  } cases[] = {
      {0, kStatusThreadsAutomatic, 8, 1},
      {1023, kStatusThreadsAutomatic, 8, 1},  // too few to be worth threads
      {1023, 4, 8, 1},
      {1024, kStatusThreadsAutomatic, 1, 1},  // one processor: no thread
      {1024, kStatusThreadsAutomatic, 2, 2},
      {16380, kStatusThreadsAutomatic, 3, 3},
      {16380, kStatusThreadsAutomatic, 64, 4},
      {16380, 1, 8, 1},  // one thread asked for
      {16380, 3, 1, 3},  // a setting counts whatever the processors
      {16380, 9, 2, 4},
      {16380, -2, 2, 2},  // below 1: as automatic
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusThreads(c.count, c.setting, c.processors), c.threads)
        << c.count << " entries, setting " << c.setting << ", " << c.processors
        << " processors";
  }
}

// Every index is worked on exactly once, in contiguous slices of at most
// 256, on no more threads than asked for (the calling thread among them);
// a single slice runs on the calling thread alone.
TEST(ForEachSliceTest, EveryIndexOnceInSlicesOnTheThreadsAskedFor) {
  using Slices = std::vector<std::pair<size_t, size_t>>;
  struct Case {
    size_t count;
    int threads;
    Slices slices;
  } cases[] = {
      {0, 4, {}},
      {10, 4, {{0, 10}}},
      {256, 3, {{0, 256}}},
      {257, 2, {{0, 256}, {256, 257}}},
      {1030, 3, {{0, 256}, {256, 512}, {512, 768}, {768, 1024}, {1024, 1030}}},
      {1030, 1, {{0, 256}, {256, 512}, {512, 768}, {768, 1024}, {1024, 1030}}},
      {1030, 0, {{0, 256}, {256, 512}, {512, 768}, {768, 1024}, {1024, 1030}}},
  };
  for (const Case& c : cases) {
    std::mutex mutex;
    Slices seen;
    std::vector<std::thread::id> ran_on;
    ForEachSlice(c.count, c.threads, [&](size_t begin, size_t end) {
      std::lock_guard<std::mutex> lock(mutex);
      seen.emplace_back(begin, end);
      ran_on.push_back(std::this_thread::get_id());
    });
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, c.slices) << c.count << " indexes on " << c.threads << " threads";
    std::sort(ran_on.begin(), ran_on.end());
    ran_on.erase(std::unique(ran_on.begin(), ran_on.end()), ran_on.end());
    EXPECT_LE(ran_on.size(), size_t(std::max(c.threads, 1))) << c.count << "/" << c.threads;
    if (c.slices.size() == 1 || c.threads <= 1) {
      for (std::thread::id id : ran_on) EXPECT_EQ(id, std::this_thread::get_id());
    }
  }
}

// A large count on several threads: each index once, in the slices the
// threads took, whichever thread took each.
TEST(ForEachSliceTest, ManySlicesOnSeveralThreadsCoverEveryIndexOnce) {
  constexpr size_t kCount = 16380;
  std::vector<std::atomic<int>> times(kCount);
  ForEachSlice(kCount, 4, [&times](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) times[i].fetch_add(1);
  });
  for (size_t i = 0; i < kCount; ++i) ASSERT_EQ(times[i].load(), 1) << i;
}

}  // namespace
}  // namespace kestra
