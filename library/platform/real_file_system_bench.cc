// Lists a directory of 16,380 files through RealFileSystem and, for
// comparison, with bare readdir + fstatat.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "library/platform/real_file_system.h"
#include "testing/scoped_temp_dir.h"

namespace kestra {
namespace {

constexpr int kEntries = 16380;

// A directory with kEntries empty files, made once for every benchmark and
// removed when the program ends.
const std::string& BenchDirectory() {
  static const ScopedTempDir dir;
  static const bool filled = [] {
    for (int i = 0; i < kEntries; ++i) {
      const std::string path = dir.Path("file" + std::to_string(i) + ".txt");
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
      if (fd < 0) abort();
      close(fd);
    }
    return true;
  }();
  (void)filled;
  return dir.path();
}

void BM_ListDirectory(benchmark::State& state) {
  const std::string& dir = BenchDirectory();
  RealFileSystem fs;
  std::vector<FindRecord> entries;
  for (auto _ : state) {
    entries = std::vector<FindRecord>();
    if (fs.ListDirectory(dir, &entries) != kDosOk) abort();
    benchmark::DoNotOptimize(entries.data());
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ListDirectory);

void BM_BareReaddirStat(benchmark::State& state) {
  struct Bare {
    std::string name;
    off_t size;
    time_t mtime;
  };
  const std::string& path = BenchDirectory();
  std::vector<Bare> entries;
  for (auto _ : state) {
    entries = std::vector<Bare>();
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) abort();
    const int fd = dirfd(dir);
    while (const struct dirent* ent = readdir(dir)) {
      struct stat st;
      if (fstatat(fd, ent->d_name, &st, 0) != 0) continue;
      entries.push_back({ent->d_name, st.st_size, st.st_mtime});
    }
    closedir(dir);
    benchmark::DoNotOptimize(entries.data());
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_BareReaddirStat);

}  // namespace
}  // namespace kestra

BENCHMARK_MAIN();
