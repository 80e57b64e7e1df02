// Loading a full directory: FileList::Init over 16,378 files with "." and
// "..", described in ASCII (with the statuses read on as many threads as
// the file system takes, and on one), in code page 1251 (read with that
// code page set) and in UTF-16, and without a description file, against a
// bare readdir and stat of the same directory.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "library/descriptions/file_list.h"
#include "library/platform/real_file_system.h"
#include "library/text/code_page.h"
#include "testing/described_directory.h"

namespace kestra {
namespace {

// The directories, each made on first use and removed at exit.
const std::string& Directory(DescriptionForm form) {
  static std::map<DescriptionForm, std::unique_ptr<DescribedDirectory>> made;
  std::unique_ptr<DescribedDirectory>& dir = made[form];
  if (!dir) dir = std::make_unique<DescribedDirectory>(form);
  return dir->path();
}

void InitLoop(benchmark::State& state, DescriptionForm form,
              int status_threads = kStatusThreadsAutomatic) {
  const std::string& dir = Directory(form);
  RealFileSystem fs;
  fs.SetStatusThreads(status_threads);
  if (dir.empty() || fs.ChangeDirectory(dir) != kDosOk) {
    state.SkipWithError("no benchmark directory");
    return;
  }
  ListSettings settings;
  settings.SortCriterion = kSortName;
  if (form == DescriptionForm::kCp1251) settings.CodePages.fixed = CodePage::Named("1251");
  const bool described = form != DescriptionForm::kNone;
  for (auto _ : state) {
    FileList list(&fs, settings);
    list.Init(dir, "*.*", 0);
    benchmark::DoNotOptimize(list.Count());
    if (list.Count() != kMaxListCapacity || list.At(2)->GetDesc().empty() == described) {
      state.SkipWithError("the list was not loaded");
      break;
    }
  }
}

void BM_FileListInit(benchmark::State& state) { InitLoop(state, DescriptionForm::kAscii); }
BENCHMARK(BM_FileListInit)->Unit(benchmark::kMillisecond);
// The statuses read on the calling thread alone.
void BM_FileListInitOneStatusThread(benchmark::State& state) {
  InitLoop(state, DescriptionForm::kAscii, 1);
}
BENCHMARK(BM_FileListInitOneStatusThread)->Unit(benchmark::kMillisecond);
void BM_FileListInit1251(benchmark::State& state) { InitLoop(state, DescriptionForm::kCp1251); }
BENCHMARK(BM_FileListInit1251)->Unit(benchmark::kMillisecond);
void BM_FileListInitUtf16(benchmark::State& state) { InitLoop(state, DescriptionForm::kUtf16); }
BENCHMARK(BM_FileListInitUtf16)->Unit(benchmark::kMillisecond);

// The same files without a description file.
void BM_FileListInitUndescribed(benchmark::State& state) {
  InitLoop(state, DescriptionForm::kNone);
}
BENCHMARK(BM_FileListInitUndescribed)->Unit(benchmark::kMillisecond);

void BM_ReaddirStatBaseline(benchmark::State& state) {
  const std::string& dir = Directory(DescriptionForm::kAscii);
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
