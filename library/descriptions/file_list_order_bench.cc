// Putting one directory's records in order (OrderAsInserted) for lists of
// a few entries to a few hundred, as the finder does for every directory
// it walks: names of mixed lengths and extensions, in a random order, the
// dot entries among them, by name and by size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "library/descriptions/file_list.h"

namespace kestra {
namespace {

// n records of a directory in the order a directory read might give them.
std::vector<std::unique_ptr<FileRecord>> MakeRecords(size_t n) {
  static const char* const kExts[] = {"", ".c", ".h", ".txt", ".html", ".tar.gz", ".o"};
  std::mt19937 rng{uint32_t(n)};
  std::vector<std::unique_ptr<FileRecord>> records;
  for (size_t i = 0; i < n; ++i) {
    FindRecord entry;
    if (i < 2) {
      entry.Name = i == 0 ? "." : "..";
      entry.Attr = kAttrDirectory;
    } else {
      const size_t length = 3 + rng() % 10;
      for (size_t k = 0; k < length; ++k) entry.Name += char('a' + rng() % 26);
      // Some names share their first eight bytes with another.
      if (rng() % 4 == 0) entry.Name = "document" + std::to_string(i);
      entry.Name += kExts[rng() % (sizeof kExts / sizeof kExts[0])];
      entry.Attr = rng() % 8 == 0 ? kAttrDirectory : 0;
      entry.Size = int64_t(rng() % 100000);
    }
    records.push_back(std::make_unique<FileRecord>(FileRecord::InitFromFind(entry)));
  }
  std::shuffle(records.begin(), records.end(), rng);
  return records;
}

// Orders the same list again and again, each time from its first order.
void OrderLoop(benchmark::State& state, int criterion) {
  const std::vector<std::unique_ptr<FileRecord>> owned = MakeRecords(size_t(state.range(0)));
  std::vector<std::unique_ptr<FileRecord>> list(owned.size());
  for (auto _ : state) {
    // The list borrows the records for one sort.
    for (size_t i = 0; i < owned.size(); ++i) {
      (void)list[i].release();
      list[i].reset(owned[i].get());
    }
    benchmark::DoNotOptimize(OrderAsInserted(&list, criterion));
    benchmark::DoNotOptimize(list.data());
  }
  for (std::unique_ptr<FileRecord>& rec : list) (void)rec.release();
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_OrderByName(benchmark::State& state) { OrderLoop(state, kSortName); }
BENCHMARK(BM_OrderByName)->Arg(8)->Arg(16)->Arg(23)->Arg(32)->Arg(48)->Arg(64)->Arg(128);

void BM_OrderBySize(benchmark::State& state) { OrderLoop(state, kSortSize); }
BENCHMARK(BM_OrderBySize)->Arg(8)->Arg(23)->Arg(32)->Arg(64);

}  // namespace
}  // namespace kestra

BENCHMARK_MAIN();
