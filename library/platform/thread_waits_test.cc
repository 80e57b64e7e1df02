#include "library/platform/thread_waits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kestra {
namespace {

TEST(ThreadWaitCountTest, ASleepCountsAsAWait) {
  const uint64_t before = ThreadWaitCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_GT(ThreadWaitCount(), before);
}

// Work on the processor alone is no wait: a thread that only computes
// keeps its count (a wait of its own start aside).
TEST(ThreadWaitCountTest, ComputingIsNoWait) {
  uint64_t counted = 0;
  std::thread worker([&counted] {
    const uint64_t before = ThreadWaitCount();
    volatile uint64_t sum = 0;
    for (uint64_t i = 0; i < 20'000'000; ++i) sum = sum + i;
    counted = ThreadWaitCount() - before;
  });
  worker.join();
#ifdef __linux__
  EXPECT_EQ(counted, 0u);
#else
  EXPECT_EQ(counted, 1u);
#endif
}

}  // namespace
}  // namespace kestra
