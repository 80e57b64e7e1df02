// Reading a description file of 16,380 lines into a list of as many
// records, held in memory: the text in ASCII, in code page 1251 (read
// with that code page active) and in UTF-16. Only the reading is timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "library/description_file.h"
#include "library/file_list.h"
#include "library/text/code_page.h"

namespace kestra {
namespace {

const int kFiles = 16380;

std::string FileName(int i) {
  char name[32];
  snprintf(name, sizeof name, "file%05d.txt", i);
  return name;
}

std::unique_ptr<FileList> MakeList(const CodePage& page) {
  ListSettings settings;
  settings.SortCriterion = kSortName;
  settings.CodePages.fixed = &page;
  auto list = std::make_unique<FileList>(nullptr, settings);
  list->Init("", "", kFiles);
  for (int i = 0; i < kFiles; ++i) {
    FindRecord entry;
    entry.Name = FileName(i);
    auto rec = std::make_unique<FileRecord>(FileRecord::InitFromFind(entry));
    list->Insert(&rec);
  }
  return list;
}

enum Kind { kAscii, kCp1251, kUtf16 };

std::string FileText(Kind kind) {
  // "Описание файла" (description of the file) in code page 1251.
  const std::string cyrillic = "\xCE\xEF\xE8\xF1\xE0\xED\xE8\xE5 \xF4\xE0\xE9\xEB\xE0";
  std::string text;
  for (int i = 0; i < kFiles; ++i) {
    text += FileName(i) + " ";
    text += kind == kCp1251 ? cyrillic : std::string("Description of file");
    text += " number " + std::to_string(i) + "\r\n";
  }
  if (kind != kUtf16) return text;
  std::string utf16 = "\xFF\xFE";
  for (char c : text) utf16 += std::string{c, '\0'};
  return utf16;
}

void ReadLoop(benchmark::State& state, Kind kind) {
  const std::string text = FileText(kind);
  const CodePage& page = kind == kCp1251 ? *CodePage::Named("1251") : CodePage::Cp437();
  for (auto _ : state) {
    state.PauseTiming();
    auto list = MakeList(page);
    state.ResumeTiming();
    ReadDescriptionText(text, list.get());
    benchmark::DoNotOptimize(list->At(kFiles - 1)->GetDesc().size());
    if (list->At(kFiles - 1)->GetDesc().empty()) {
      state.SkipWithError("the descriptions were not read");
      break;
    }
  }
}

void BM_ReadDescriptionsAscii(benchmark::State& state) { ReadLoop(state, kAscii); }
BENCHMARK(BM_ReadDescriptionsAscii)->Unit(benchmark::kMillisecond);
void BM_ReadDescriptions1251(benchmark::State& state) { ReadLoop(state, kCp1251); }
BENCHMARK(BM_ReadDescriptions1251)->Unit(benchmark::kMillisecond);
void BM_ReadDescriptionsUtf16(benchmark::State& state) { ReadLoop(state, kUtf16); }
BENCHMARK(BM_ReadDescriptionsUtf16)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestra

BENCHMARK_MAIN();
