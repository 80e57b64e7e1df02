// Reading the description file of a full directory (16,378 files with "."
// and "..") into a list of its records, held in memory: the text in ASCII,
// in code page 1251 (read with that code page set) and in UTF-16. Only
// the reading is timed. The ASCII text is read once more with its lines in
// reverse order, as a file another program wrote may name the entries: a
// line then seldom names the record after the one named before it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "library/descriptions/description_file.h"
#include "library/descriptions/file_list.h"
#include "library/text/code_page.h"
#include "testing/described_directory.h"

namespace kestra {
namespace {

std::unique_ptr<FileList> MakeList(const CodePage& page) {
  ListSettings settings;
  settings.SortCriterion = kSortName;
  settings.CodePages.fixed = &page;
  auto list = std::make_unique<FileList>(nullptr, settings);
  list->Init("", "", kMaxListCapacity);
  auto add = [&list](const std::string& name) {
    FindRecord entry;
    entry.Name = name;
    auto rec = std::make_unique<FileRecord>(FileRecord::InitFromFind(entry));
    list->Insert(&rec);
  };
  add(".");
  add("..");
  for (int i = 0; i < kDescribedFiles; ++i) add(DescribedFileName(i));
  return list;
}

// The lines of text (each ending in CR LF) in reverse order.
std::string Reversed(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < text.size();) {
    const size_t end = text.find("\r\n", pos);
    lines.push_back(text.substr(pos, end + 2 - pos));
    pos = end + 2;
  }
  std::string out;
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) out += *line;
  return out;
}

void ReadLoop(benchmark::State& state, DescriptionForm form, bool reversed = false) {
  const std::string text =
      reversed ? Reversed(DescriptionFileText(form)) : DescriptionFileText(form);
  const CodePage& page =
      form == DescriptionForm::kCp1251 ? *CodePage::Named("1251") : CodePage::Cp437();
  for (auto _ : state) {
    state.PauseTiming();
    auto list = MakeList(page);
    state.ResumeTiming();
    ReadDescriptionText(text, list.get());
    const FileRecord* last = list->At(list->Count() - 1);
    benchmark::DoNotOptimize(last->GetDesc().size());
    if (last->GetDesc().empty()) {
      state.SkipWithError("the descriptions were not read");
      break;
    }
  }
}

void BM_ReadDescriptionsAscii(benchmark::State& state) {
  ReadLoop(state, DescriptionForm::kAscii);
}
BENCHMARK(BM_ReadDescriptionsAscii)->Unit(benchmark::kMillisecond);
void BM_ReadDescriptionsAsciiReversed(benchmark::State& state) {
  ReadLoop(state, DescriptionForm::kAscii, true);
}
BENCHMARK(BM_ReadDescriptionsAsciiReversed)->Unit(benchmark::kMillisecond);
void BM_ReadDescriptions1251(benchmark::State& state) {
  ReadLoop(state, DescriptionForm::kCp1251);
}
BENCHMARK(BM_ReadDescriptions1251)->Unit(benchmark::kMillisecond);
void BM_ReadDescriptionsUtf16(benchmark::State& state) {
  ReadLoop(state, DescriptionForm::kUtf16);
}
BENCHMARK(BM_ReadDescriptionsUtf16)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestra

BENCHMARK_MAIN();
