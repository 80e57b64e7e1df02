#include "finder/read_ahead.h"

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "finder/finder_options.h"
#include "library/platform/real_file_system.h"
#include "testing/scoped_temp_dir.h"

namespace kestra {
namespace {

TEST(ReadAheadThreadsTest, SettingOrProcessorsUpToEight) {
  struct Case {
    const char* setting;
    int processors;
    int threads;
  } cases[] = {
      {"", 2, 2},     {"", 1, 1},     {"", 16, 8},    {"", 0, 1},
      {"1", 4, 1},    {"8", 2, 8},    {"3", 2, 3},    {"0", 2, 2},
      {"9", 2, 2},    {"-1", 4, 4},   {"2x", 4, 4},   {" 2", 4, 4},
      {"abc", 3, 3},  {"08", 2, 8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.threads, ReadAheadThreads(c.setting, c.processors))
        << "\"" << c.setting << "\" on " << c.processors;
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
    opts_.SearchArj = opts_.SearchLzh = opts_.SearchZip = false;
    plan_.fs = &fs_;
    plan_.opts = &opts_;
    plan_.list_settings.SortCriterion = kSortName;
  }

  // Walks the tree depth first through the pool; gives each directory
  // visited (relative to the top, sorted by name at each level) with its
  // selected entries.
  std::vector<std::string> Walk(int threads, size_t max_ahead) {
    ReadAhead pool(&plan_, threads, max_ahead);
    std::unique_ptr<Directory> top;
    EXPECT_EQ(kDosOk, fs_.OpenDirectory(tmp_.path(), &top));
    const uint64_t device = top->Device();
    std::vector<std::string> seen;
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
      std::string line = reading->path.substr(tmp_.path().size());
      for (const PatternSelection& part : reading->patterns)
        for (int i : part.selected) line += " " + part.list->At(i)->FullName();
      seen.push_back(line);
      pool.Done(ticket);
      stack.push_back(std::move(children));
    }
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

TEST_F(ReadAheadTest, UnreadableDirectoryIsReportedInItsPlace) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold back root";
  ASSERT_EQ(0, chmod(tmp_.Path("b/x").c_str(), 0));
  for (int threads : {1, 8}) {
    ReadAhead pool(&plan_, threads, 4);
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
      const bool locked = reading->path == tmp_.Path("b/x");
      EXPECT_EQ(locked ? kDosAccessDenied : kDosOk,
                reading->OpenCode == kDosOk ? reading->snapshot.Code
                                            : reading->OpenCode)
          << reading->path;
      EXPECT_EQ(0u, below.size());
      pool.Done(child);
    }
  }
  ASSERT_EQ(0, chmod(tmp_.Path("b/x").c_str(), 0755));
}

}  // namespace
}  // namespace kestra
