#include "library/platform/parallel_status.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Every index is worked on exactly once, in contiguous slices of nearly
// equal size; the first slice runs on the calling thread, each other one
// on a thread of its own.
TEST(ForEachSliceTest, SplitsTheIndexesIntoOneSliceAThread) {
  using Slices = std::vector<std::pair<size_t, size_t>>;
  struct Case {
    size_t count;
    int threads;
    Slices slices;
  } cases[] = {
      {10, 4, {{0, 2}, {2, 5}, {5, 7}, {7, 10}}},
      {7, 3, {{0, 2}, {2, 4}, {4, 7}}},
      {16380, 2, {{0, 8190}, {8190, 16380}}},
      {3, 4, {{0, 1}, {1, 2}, {2, 3}}},  // never an empty slice
      {5, 1, {{0, 5}}},
      {5, 0, {{0, 5}}},
      {0, 4, {{0, 0}}},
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
    std::vector<std::thread::id> others;
    for (size_t i = 0; i < seen.size(); ++i) {
      if (seen[i].first == 0)
        EXPECT_EQ(ran_on[i], std::this_thread::get_id()) << c.count << "/" << c.threads;
      else
        others.push_back(ran_on[i]);
    }
    std::sort(others.begin(), others.end());
    EXPECT_EQ(std::adjacent_find(others.begin(), others.end()), others.end())
        << c.count << "/" << c.threads << ": two slices on one thread";
    EXPECT_EQ(std::count(others.begin(), others.end(), std::this_thread::get_id()), 0)
        << c.count << "/" << c.threads;
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, c.slices) << c.count << " indexes on " << c.threads << " threads";
  }
}

}  // namespace
}  // namespace kestra
