// Times the editor on a directory of 16,380 described entries: loading it
// and showing the first screen, sorting it by each criterion, and
// drawing a screen of its rows.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "editor/browser.h"
#include "editor/editor.h"
#include "editor/load_save.h"
#include "editor/sorting.h"
#include "editor/startup.h"
#include "library/platform/country.h"
#include "library/platform/real_file_system.h"
#include "testing/fake_environment.h"
#include "testing/memory_terminal.h"
#include "testing/scoped_temp_dir.h"

namespace kestra {
namespace {

// 16,378 files with "." and ".." make 16,380 entries: a full list.
constexpr int kFiles = 16378;

// A temporary directory of kFiles files, every one described.
class DescribedDirectory {
 public:
  DescribedDirectory() {
    std::string descriptions;
    for (int i = 0; i < kFiles; ++i) {
      char name[32];
      snprintf(name, sizeof name, "file%05d.%s", (i * 7919) % kFiles,
               (i % 3 == 0) ? "txt" : (i % 3 == 1) ? "doc" : "c");
      FILE* f = fopen(dir_.Path(name).c_str(), "wb");
      fwrite(descriptions.data(), 1, size_t(i % 97), f);  // assorted sizes
      fclose(f);
      descriptions += std::string(name) + " Description of entry " +
                      std::to_string(i) + "\r\n";
    }
    FILE* f = fopen(dir_.Path("DESCRIPT.ION").c_str(), "wb");
    fwrite(descriptions.data(), 1, descriptions.size(), f);
    fclose(f);
  }
  const std::string& path() const { return dir_.path(); }

 private:
  ScopedTempDir dir_;
};

DescribedDirectory& Directory() {
  static DescribedDirectory directory;
  return directory;
}

// The editor over the real file system in the benchmark directory, on an
// 80 x 25 memory screen.
struct BenchEditor {
  BenchEditor() : editor(&term, &fs, &env) {
    fs.ChangeDirectory(Directory().path());
    editor.settings.useLocale = false;
    editor.settings.formats.InitFormats(CountryInfo(), false);
    editor.screen.InitScreen();
    editor.settings.wordDelimiters = std::string(" ") + kDefaultDelimiters;
    ComputeRowGeometry(&editor);
    editor.screen.DrawScreen(0, 0, 0, 0);
  }
  // Loads the directory and draws the first screen. A full list shows its
  // warning, which a pushed key answers.
  void Load() {
    term.PushKey(' ');
    LoadDirectory(&editor);
    DrawList(&editor);
  }

  RealFileSystem fs;
  FakeEnvironment env;
  MemoryTerminal term{80, 25};
  Editor editor;
};

void BM_LoadAndShowFirstScreen(benchmark::State& state) {
  BenchEditor b;
  for (auto _ : state) {
    b.Load();
    benchmark::DoNotOptimize(b.editor.view.CurrentList.get());
  }
  state.counters["entries"] = b.editor.view.CurrentList->Count();
}
BENCHMARK(BM_LoadAndShowFirstScreen)->Unit(benchmark::kMillisecond);

void BM_SortList(benchmark::State& state) {
  const int criterion = int(state.range(0));
  BenchEditor b;
  b.Load();
  for (auto _ : state) {
    state.PauseTiming();
    // Start each run from another order, so that every sort does its work.
    SortList(&b.editor, criterion == 1 ? 5 : 1);
    state.ResumeTiming();
    SortList(&b.editor, criterion);
  }
}
BENCHMARK(BM_SortList)->DenseRange(1, 8)->Unit(benchmark::kMillisecond);

// Drawing the 22 rows of a screen of the loaded list, as every scroll,
// page and sort does.
void BM_DrawList(benchmark::State& state) {
  BenchEditor b;
  b.Load();
  for (auto _ : state) {
    DrawList(&b.editor);
    benchmark::DoNotOptimize(b.term.At(1, 3).ch);
  }
}
BENCHMARK(BM_DrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestra

BENCHMARK_MAIN();
