#include "finder/read_ahead.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "finder/finder_options.h"
#include "library/platform/real_file_system.h"
#include "testing/scoped_temp_dir.h"

namespace kestra {
namespace {

// A count of waits that grows at every look by as many waits as a slow
// round holds: the thread waited often during every stretch of reads.
std::function<uint64_t()> AlwaysWaits() {
  auto count = std::make_shared<uint64_t>(0);
  return [count] { return *count += SlowReads::kRoundWaits; };
}

// A count of waits that never grows: the reads only took the processor.
std::function<uint64_t()> NeverWaits() {
  return [] { return uint64_t(7); };
}

TEST(ReadAheadThreadsTest, SettingOrAsManyReadsAsTheDiskServes) {
  // A number pinned starts its threads at once, up to the most; by
  // default fewer threads than that start once reading is slow, however
  // few the processors.
  constexpr int kSlow = kSlowReadThreads;
  static_assert(kSlowReadThreads > 1 && kSlowReadThreads < kMaxReadAheadThreads);
  struct Case {
    const char* setting;
    int threads;
    bool at_once;
  } cases[] = {
      {"", kSlow, false},    {"1", 1, true},        {"8", 8, true},
      {"3", 3, true},        {"32", 32, true},      {"0", kSlow, false},
      {"33", kSlow, false},  {"-1", kSlow, false},  {"2x", kSlow, false},
      {" 2", kSlow, false},  {"abc", kSlow, false}, {"08", 8, true},
  };
  for (const Case& c : cases) {
    const ReadAheadSetting got = ReadAheadThreads(c.setting);
    EXPECT_EQ(c.threads, got.threads) << "\"" << c.setting << "\"";
    EXPECT_EQ(c.at_once, got.at_once) << "\"" << c.setting << "\"";
  }
}

TEST(SlowReadsTest, ARoundIsSlowWhenItsAverageIsOverTheThreshold) {
  using std::chrono::microseconds;
  struct Case {
    const char* what;
    std::vector<microseconds> reads;
    std::vector<bool> slow;  // the answer at the end of each round
  } cases[] = {
      {"fast reads", std::vector<microseconds>(32, microseconds(20)), {false, false}},
      {"slow reads", std::vector<microseconds>(16, microseconds(150)), {true}},
      {"exactly the threshold", std::vector<microseconds>(16, microseconds(100)), {false}},
      {"one read slow enough for the round", {microseconds(1700)}, {true}},
  };
  cases[3].reads.resize(16, microseconds(0));
  // The second round starts afresh: the slow first round is not carried.
  Case carried = {"slow then fast", std::vector<microseconds>(16, microseconds(500)),
                  {true, false}};
  carried.reads.resize(32, microseconds(1));
  for (const Case& c : {cases[0], cases[1], cases[2], cases[3], carried}) {
    SlowReads reads(microseconds(100), AlwaysWaits());
    std::vector<bool> answers;
    for (size_t i = 0; i < c.reads.size(); ++i) {
      const bool slow = reads.Add(c.reads[i]);
      if ((i + 1) % SlowReads::kRound == 0) answers.push_back(slow);
      else EXPECT_FALSE(slow) << c.what << ": read " << i;
    }
    EXPECT_EQ(c.slow, answers) << c.what;
  }
}

// Reads that took long without the thread waiting were slowed by a busy
// processor, which threads would only share: no round is slow then.
TEST(SlowReadsTest, ReadsThatNeverWaitedAreNotSlow) {
  using std::chrono::microseconds;
  SlowReads busy(microseconds(100), NeverWaits());
  for (int i = 0; i < 2 * SlowReads::kRound; ++i) EXPECT_FALSE(busy.Add(microseconds(500)));
  EXPECT_FALSE(busy.AddLater(microseconds(5000)));
  // Waits in the first round do not count in the second.
  uint64_t waits = 0;
  SlowReads once(microseconds(100), [&waits] { return waits; });
  waits = SlowReads::kRoundWaits;
  for (int i = 0; i < SlowReads::kRound - 1; ++i) EXPECT_FALSE(once.Add(microseconds(1)));
  EXPECT_FALSE(once.Add(microseconds(1)));
  for (int i = 0; i < SlowReads::kRound - 1; ++i) EXPECT_FALSE(once.Add(microseconds(500)));
  EXPECT_FALSE(once.Add(microseconds(500)));
  waits += SlowReads::kRoundWaits;
  for (int i = 0; i < SlowReads::kRound - 1; ++i) EXPECT_FALSE(once.Add(microseconds(500)));
  EXPECT_TRUE(once.Add(microseconds(500)));
}

// A warm walk waits now and then for a block the system let go, and one
// such wait can take milliseconds: a round slow by its time is slow only
// when the thread waited as often as a cold walk does.
TEST(SlowReadsTest, AFewWaitsDoNotMakeARoundSlow) {
  using std::chrono::microseconds;
  using std::chrono::milliseconds;
  static_assert(SlowReads::kRoundWaits > 1 && SlowReads::kRoundWaits < SlowReads::kRound);
  struct Case {
    uint64_t waits;  // during the round
    bool slow;
  } cases[] = {{1, false},
               {SlowReads::kRoundWaits - 1, false},
               {SlowReads::kRoundWaits, true},
               {SlowReads::kRound, true}};
  for (const Case& c : cases) {
    uint64_t waits = 0;
    SlowReads reads(microseconds(100), [&waits] { return waits; });
    // One read that waited long for the disk, then reads from memory.
    waits += c.waits;
    EXPECT_FALSE(reads.Add(milliseconds(13)));
    for (int i = 1; i < SlowReads::kRound - 1; ++i) EXPECT_FALSE(reads.Add(microseconds(10)));
    EXPECT_EQ(c.slow, reads.Add(microseconds(10))) << c.waits << " waits";
    // Time added later is judged by the same count.
    SlowReads later(microseconds(100), [&waits] { return waits; });
    waits += c.waits;
    EXPECT_EQ(c.slow, later.AddLater(milliseconds(13))) << c.waits << " waits";
  }
}

// A tree whose depth-first order is known, read through the pool by every
// number of threads and every limit of directories ahead.
class ReadAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir : {"b", "b/x", "b/x/deep", "b/x/deep/deeper", "b/y",
                            "a", "a/m", "c"})
      ASSERT_EQ(0, mkdir(tmp_.Path(dir).c_str(), 0755)) << dir;
    for (const char* file : {"top.txt", "b/x/deep/deeper/z.txt", "a/m/one.txt",
                             "a/m/two.txt"})
      std::ofstream(tmp_.Path(file)) << "text";
    opts_.Patterns = {"*.txt"};
    opts_.NoArchiveKinds();
    plan_.fs = &fs_;
    plan_.opts = &opts_;
    plan_.list_settings.SortCriterion = kSortName;
  }

  // Walks the tree depth first through the pool; gives each directory
  // visited (relative to the top, sorted by name at each level) with its
  // selected entries.
  std::vector<std::string> Walk(int threads, size_t max_ahead) {
    return Walk(ReadAheadSetting{threads, true}, max_ahead);
  }
  std::vector<std::string> Walk(ReadAheadSetting setting, size_t max_ahead,
                                bool* engaged = nullptr) {
    ReadAhead pool(&plan_, setting, max_ahead);
    std::unique_ptr<Directory> top;
    EXPECT_EQ(kDosOk, fs_.OpenDirectory(tmp_.path(), &top));
    const uint64_t device = top->Device();
    std::vector<std::string> seen;
    // The path of each directory on the way down, by depth.
    std::vector<std::string> paths;
    std::vector<std::vector<ReadAhead::Ticket>> stack;
    stack.push_back({pool.Start(std::move(top), tmp_.path(), device)});
    while (!stack.empty()) {
      if (stack.back().empty()) {
        stack.pop_back();
        continue;
      }
      const ReadAhead::Ticket ticket = stack.back().front();
      stack.back().erase(stack.back().begin());
      std::vector<ReadAhead::Ticket> children;
      DirectoryReading* reading = pool.Wait(ticket, [] {}, &children);
      const uint32_t depth = ReadAhead::DepthOf(ticket);
      paths.resize(depth);
      paths.push_back(depth == 0 ? ReadAhead::NameOf(ticket)
                                 : paths[depth - 1] + "/" + ReadAhead::NameOf(ticket));
      std::string line = paths.back().substr(tmp_.path().size());
      for (const PatternSelection& part : reading->patterns)
        for (int i : part.selected) line += " " + part.list->At(i)->FullName();
      seen.push_back(line);
      pool.Done(ticket);
      stack.push_back(std::move(children));
    }
    if (engaged != nullptr) *engaged = pool.engaged();
    return seen;
  }

  ScopedTempDir tmp_;
  RealFileSystem fs_;
  FinderOptions opts_;
  ReadingPlan plan_;
};

TEST_F(ReadAheadTest, DirectoriesComeDepthFirstWhateverTheThreads) {
  // Subdirectories come in directory order, which the file system decides;
  // the walk of each subtree must still be whole before the next sibling.
  for (int threads : {1, 2, 8}) {
    for (size_t ahead : {1u, 2u, 64u}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, " +
                   std::to_string(ahead) + " ahead");
      const std::vector<std::string> seen = Walk(threads, ahead);
      ASSERT_EQ(9u, seen.size());
      EXPECT_EQ(" top.txt", seen[0]);
      std::vector<std::string> sorted(seen.begin() + 1, seen.end());
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ((std::vector<std::string>{"/a", "/a/m one.txt two.txt", "/b",
                                          "/b/x", "/b/x/deep",
                                          "/b/x/deep/deeper z.txt", "/b/y", "/c"}),
                sorted);
      // Depth first: every directory comes right after its parent or
      // after the whole subtree of an earlier sibling.
      for (size_t i = 1; i < seen.size(); ++i) {
        const std::string path = seen[i].substr(0, seen[i].find(' '));
        const std::string parent = path.substr(0, path.rfind('/'));
        bool after_parent_or_sibling_tree = parent.empty();
        for (size_t j = i; j-- > 1 && !after_parent_or_sibling_tree;) {
          const std::string before = seen[j].substr(0, seen[j].find(' '));
          if (before == parent) after_parent_or_sibling_tree = true;
          else if (before.rfind(parent + "/", 0) != 0) break;
        }
        EXPECT_TRUE(after_parent_or_sibling_tree) << path;
      }
    }
  }
}

// Threads that start during the walk, once its reads are slow, give the
// walk the same directories in the same order as the walk alone.
TEST_F(ReadAheadTest, ThreadsStartedDuringTheWalkKeepItsOrder) {
  for (int i = 0; i < 40; ++i) {
    const std::string dir = "c/" + std::to_string(100 + i);
    ASSERT_EQ(0, mkdir(tmp_.Path(dir).c_str(), 0755)) << dir;
    ASSERT_EQ(0, mkdir(tmp_.Path(dir + "/in").c_str(), 0755)) << dir;
    std::ofstream(tmp_.Path(dir + "/in/f.txt")) << "text";
  }
  const std::vector<std::string> alone = Walk(1, 64);
  ASSERT_EQ(89u, alone.size());
  using std::chrono::hours;
  using std::chrono::microseconds;
  struct Case {
    microseconds slow_read;
    bool waits;
    bool engaged;
  } cases[] = {{microseconds(0), true, true},
               {hours(1), true, false},
               {microseconds(0), false, false}};
  for (const Case& c : cases) {
    bool engaged = !c.engaged;
    const ReadAheadSetting setting{8, false, c.slow_read,
                                   c.waits ? AlwaysWaits() : NeverWaits()};
    EXPECT_EQ(alone, Walk(setting, 2, &engaged));
    EXPECT_EQ(c.engaged, engaged) << c.slow_read.count() << " " << c.waits;
  }
}

TEST(SlowReadsTest, TimeAddedLaterCountsInItsRound) {
  using std::chrono::microseconds;
  SlowReads reads(microseconds(100), AlwaysWaits());
  EXPECT_FALSE(reads.Add(microseconds(10)));
  // A round of 16 reads may take 1,600 microseconds in all.
  EXPECT_FALSE(reads.AddLater(microseconds(1500)));
  EXPECT_TRUE(reads.AddLater(microseconds(100)));
  SlowReads other(microseconds(100), AlwaysWaits());
  EXPECT_FALSE(other.AddLater(microseconds(1500)));
  for (int i = 0; i < SlowReads::kRound - 1; ++i) EXPECT_FALSE(other.Add(microseconds(5)));
  // The round's sixteenth read ends it: 1,500 and 16 times 5 are not over.
  EXPECT_FALSE(other.Add(microseconds(5)));
  EXPECT_FALSE(other.AddLater(microseconds(1500)));
}

// Archives slow to list start the threads, as slow directories do; with
// the threads pinned to one, nothing starts.
TEST_F(ReadAheadTest, SlowArchivesStartTheThreads) {
  using std::chrono::microseconds;
  using std::chrono::milliseconds;
  struct Case {
    int threads;
    milliseconds archives;
    bool engaged;
  } cases[] = {{4, milliseconds(1), false}, {4, milliseconds(5), true},
               {1, milliseconds(5), false}};
  for (const Case& c : cases) {
    ReadAhead pool(&plan_, ReadAheadSetting{c.threads, false, microseconds(100), AlwaysWaits()},
                   4);
    EXPECT_FALSE(pool.engaged());
    pool.AddOwnArchiveTime(c.archives);
    EXPECT_EQ(c.engaged, pool.engaged()) << c.threads << " " << c.archives.count();
  }
}

TEST_F(ReadAheadTest, UnreadableDirectoryIsReportedInItsPlace) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold back root";
  ASSERT_EQ(0, chmod(tmp_.Path("b/x").c_str(), 0));
  for (int threads : {1, 8}) {
    ReadAhead pool(&plan_, ReadAheadSetting{threads, true}, 4);
    std::unique_ptr<Directory> top;
    ASSERT_EQ(kDosOk, fs_.OpenDirectory(tmp_.Path("b"), &top));
    const uint64_t device = top->Device();
    std::vector<ReadAhead::Ticket> children;
    ReadAhead::Ticket start = pool.Start(std::move(top), tmp_.Path("b"), device);
    pool.Wait(start, [] {}, &children);
    pool.Done(start);
    ASSERT_EQ(2u, children.size());
    for (const ReadAhead::Ticket& child : children) {
      std::vector<ReadAhead::Ticket> below;
      DirectoryReading* reading = pool.Wait(child, [] {}, &below);
      const bool locked = ReadAhead::NameOf(child) == "x";
      EXPECT_EQ(locked ? kDosAccessDenied : kDosOk,
                reading->OpenCode == kDosOk ? reading->snapshot.Code
                                            : reading->OpenCode)
          << ReadAhead::NameOf(child);
      EXPECT_EQ(0u, below.size());
      pool.Done(child);
    }
  }
  ASSERT_EQ(0, chmod(tmp_.Path("b/x").c_str(), 0755));
}

}  // namespace
}  // namespace kestra
