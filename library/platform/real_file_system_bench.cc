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

namespace kestra {
namespace {

constexpr int kEntries = 16380;

// Removes the benchmark's directory when the program ends.
struct RemoveAtExit {
  std::string dir;
  ~RemoveAtExit() {
    if (!dir.empty()) {
      const std::string command = "rm -rf '" + dir + "'";
      const int status = system(command.c_str());
      (void)status;
    }
  }
};

// A directory with kEntries empty files, made once for every benchmark.
const std::string& BenchDirectory() {
  static RemoveAtExit remover;
  static const std::string dir = [] {
    char templ[] = "/tmp/kestra-bench-XXXXXX";
    if (mkdtemp(templ) == nullptr) abort();
    for (int i = 0; i < kEntries; ++i) {
      const std::string path = std::string(templ) + "/file" + std::to_string(i) + ".txt";
      const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
      if (fd < 0) abort();
      close(fd);
    }
    remover.dir = templ;
    return std::string(templ);
  }();
  return dir;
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
