#include "library/platform/processor_count.h"

#include <sched.h>

#include <gtest/gtest.h>

namespace kestra {
namespace {

// The count follows the affinity mask: pinned to one processor, the
// process may use one.
TEST(ProcessorCountTest, FollowsTheAffinityMask) {
  cpu_set_t saved;
  ASSERT_EQ(0, sched_getaffinity(0, sizeof(saved), &saved));
  const int all = CPU_COUNT(&saved);
  EXPECT_EQ(all, ProcessorCount());
  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(0, sched_setaffinity(0, sizeof(one), &one));
  EXPECT_EQ(1, ProcessorCount());
  ASSERT_EQ(0, sched_setaffinity(0, sizeof(saved), &saved));
}

}  // namespace
}  // namespace kestra
