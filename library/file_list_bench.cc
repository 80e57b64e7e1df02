// Loading a full directory: FileList::Init over 16,380 files, with and
// without a description file, against a bare readdir and stat of the same
// directory.
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "library/file_list.h"
#include "library/platform/real_file_system.h"
#include "testing/scoped_temp_dir.h"

namespace kestra {
namespace {

const int kFiles = 16380;

std::string FileName(int i) {
  char name[32];
  snprintf(name, sizeof name, "file%05d.txt", i);
  return name;
}

// A temporary directory with kFiles empty files and, when asked for, a
// DESCRIPT.ION that describes every one of them; made once, removed at
// exit.
class BenchDirectory {
 public:
  explicit BenchDirectory(bool described) {
    std::string desc;
    for (int i = 0; i < kFiles; ++i) {
      std::ofstream(dir_.Path(FileName(i)));
      desc += FileName(i) + " Description of file number " + std::to_string(i) + "\r\n";
    }
    if (described) std::ofstream(dir_.Path("DESCRIPT.ION"), std::ios::binary) << desc;
  }
  const std::string& dir() const { return dir_.path(); }

 private:
  ScopedTempDir dir_;
};

const std::string& Directory(bool described) {
  static BenchDirectory with_file(true);
  static BenchDirectory without_file(false);
  return described ? with_file.dir() : without_file.dir();
}

void InitLoop(benchmark::State& state, bool described) {
  const std::string& dir = Directory(described);
  RealFileSystem fs;
  if (dir.empty() || fs.ChangeDirectory(dir) != kDosOk) {
    state.SkipWithError("no benchmark directory");
    return;
  }
  ListSettings settings;
  settings.SortCriterion = kSortName;
  for (auto _ : state) {
    FileList list(&fs, settings);
    list.Init(dir, "*.*", 0);
    benchmark::DoNotOptimize(list.Count());
    if (list.Count() != kMaxListCapacity ||
        list.At(2)->GetDesc().empty() == described) {
      state.SkipWithError("the list was not loaded");
      break;
    }
  }
}

void BM_FileListInit(benchmark::State& state) { InitLoop(state, true); }
BENCHMARK(BM_FileListInit)->Unit(benchmark::kMillisecond);

// The same files without a description file: its look-up then has to
// read the directory a second time for another case of the name.
void BM_FileListInitUndescribed(benchmark::State& state) { InitLoop(state, false); }
BENCHMARK(BM_FileListInitUndescribed)->Unit(benchmark::kMillisecond);

void BM_ReaddirStatBaseline(benchmark::State& state) {
  const std::string& dir = Directory(true);
  if (dir.empty() || chdir(dir.c_str()) != 0) {
    state.SkipWithError("no benchmark directory");
    return;
  }
  for (auto _ : state) {
    DIR* d = opendir(".");
    if (d == nullptr) {
      state.SkipWithError("opendir failed");
      break;
    }
    int64_t total = 0;
    while (dirent* e = readdir(d)) {
      struct stat st;
      if (stat(e->d_name, &st) == 0) total += st.st_size + 1;
    }
    closedir(d);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_ReaddirStatBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestra

BENCHMARK_MAIN();
