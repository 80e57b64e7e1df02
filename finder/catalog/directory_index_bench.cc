// Gathering one recording's directories by gram, as recording the bench
// tree does: 5,000 directories of 20 entries with names like "f012345.zip",
// a tenth of them described.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "finder/catalog/directory_index.h"
#include "finder/catalog/gram_index.h"

namespace kestra {
namespace {

// Built once outside the timing: name i goes to directory i % 5000, so each gets 20 names,
// extension i % 8; every tenth name adds a description text. SortGrams leaves each list without
// repeats.
std::vector<std::vector<Gram>> DirectoryGrams() {
  static const char* const kExts[] = {".txt", ".doc", ".c", ".h", ".exe", ".zip", ".dat", ""};
  std::vector<std::vector<Gram>> dirs(5000);
  for (int i = 0; i < 100000; ++i) {
    std::vector<Gram>& grams = dirs[i % dirs.size()];
    char name[32];
    snprintf(name, sizeof name, "f%06d%s", i, kExts[i % 8]);
    AddNameGrams(name, &grams);
    if (i % 10 == 0) {
      char text[64];
      snprintf(text, sizeof text, "description number %d findme%d", i, i % 7);
      AddTextGrams(text, &grams);
    }
  }
  for (std::vector<Gram>& grams : dirs) SortGrams(&grams);
  return dirs;
}

void BM_GramPostings(benchmark::State& state) {
  const std::vector<std::vector<Gram>> dirs = DirectoryGrams();
  for (auto _ : state) {
    GramPostings postings;
    // Ids 1 to 5,000 come in order, so ForEach never sorts.
    for (size_t id = 0; id < dirs.size(); ++id) postings.Add(int64_t(id + 1), dirs[id]);
    size_t bytes = 0;
    // Returning true keeps ForEach going through every gram.
    postings.ForEach([&bytes](Gram, std::string_view blob) {
      bytes += blob.size();
      return true;
    });
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_GramPostings)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestra
BENCHMARK_MAIN();
