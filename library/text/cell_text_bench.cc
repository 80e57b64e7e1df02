// Showing names and descriptions in cells: the text model's byte forms on
// plain ASCII against the byte-based cut they replace, and the same on
// UTF-8 and CP437 texts that must be decoded.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "library/listing/row_text.h"
#include "library/text/cell_text.h"
#include "library/text/text_codec.h"
#include "library/text/text_helpers.h"

namespace kestra {
namespace {

// Texts per set; each benchmark reports kTexts items per iteration, so rates are per text.
const int kTexts = 1024;

// Names of 6 to 14 characters, half of them too long for 8 cells.
std::vector<std::string> AsciiNames() {
  std::vector<std::string> names;
  for (int i = 0; i < kTexts; ++i) {
    char name[32];
    // Takes i % 9 + 2 letters, then "file" and three digits: i = 0 gives "abfile000", nine bytes.
    // i % 1000 keeps i = 1000 to 1023 at three digits.
    snprintf(name, sizeof name, "%.*sfile%03d", i % 9 + 2, "abcdefghijk", i % 1000);
    names.push_back(name);
  }
  return names;
}

std::vector<std::string> Utf8Names() {
  std::vector<std::string> names;
  // Each name starts with a byte of 80h or above, so ShowName decodes it rather than taking its
  // printable ASCII shortcut.
  for (int i = 0; i < kTexts; ++i)
    names.push_back("\xC3\x9C" "bersicht" + std::to_string(i));  // Übersicht
  return names;
}

std::vector<std::string> Descriptions(const std::string& word) {
  std::vector<std::string> texts;
  for (int i = 0; i < kTexts; ++i) {
    // Repeats word, blank, number and blank until the text holds at least 60 bytes, more than the
    // 40 cells the cuts below keep.
    std::string text;
    while (text.size() < 60) text += word + " " + std::to_string(i) + " ";
    texts.push_back(text);
  }
  return texts;
}

void BM_ShortenWithTilde_Ascii(benchmark::State& state) {
  const std::vector<std::string> names = AsciiNames();
  // DoNotOptimize keeps each result alive, so the call is not dropped as unused.
  for (auto _ : state)
    for (const std::string& name : names)
      benchmark::DoNotOptimize(ShortenWithTilde(name, 8));
  state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_ShortenWithTilde_Ascii);

void BM_ShowName_Ascii(benchmark::State& state) {
  const std::vector<std::string> names = AsciiNames();
  // The same names as ShortenWithTilde above, here through ShowName's printable ASCII path.
  for (auto _ : state)
    for (const std::string& name : names)
      benchmark::DoNotOptimize(ShowName(name, CodePage::Cp437(), 8));
  state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_ShowName_Ascii);

void BM_ShowName_Utf8(benchmark::State& state) {
  const std::vector<std::string> names = Utf8Names();
  for (auto _ : state)
    for (const std::string& name : names)
      benchmark::DoNotOptimize(ShowName(name, CodePage::Cp437(), 8));
  state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_ShowName_Utf8);

void BM_CutTo_Ascii(benchmark::State& state) {
  const std::vector<std::string> texts = Descriptions("description");
  for (auto _ : state)
    for (const std::string& text : texts)
      benchmark::DoNotOptimize(CutTo(text, 40));
  state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_CutTo_Ascii);

void BM_ShowText_Ascii(benchmark::State& state) {
  const std::vector<std::string> texts = Descriptions("description");
  // Every byte is printable ASCII, so CutsAsAscii holds and ShowText returns the first 40 bytes
  // without decoding.
  for (auto _ : state)
    for (const std::string& text : texts)
      benchmark::DoNotOptimize(ShowText(text, TextEncoding::kCp437, CodePage::Cp437(), 40));
  state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_ShowText_Ascii);

void BM_ShowText_Utf8(benchmark::State& state) {
  const std::vector<std::string> texts = Descriptions("\xC3\x9C" "bersicht");
  // The first byte is 80h or above, so DecodeText decodes the text as UTF-8 before CutToCells.
  for (auto _ : state)
    for (const std::string& text : texts)
      benchmark::DoNotOptimize(ShowText(text, TextEncoding::kUtf8, CodePage::Cp437(), 40));
  state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_ShowText_Utf8);

void BM_ShowText_Cp437(benchmark::State& state) {
  const std::vector<std::string> texts = Descriptions("\x9A" "bersicht");
  // The same kind of text with a single leading byte of 80h or above, read through the CP437 page.
  for (auto _ : state)
    for (const std::string& text : texts)
      benchmark::DoNotOptimize(ShowText(text, TextEncoding::kCp437, CodePage::Cp437(), 40));
  state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_ShowText_Cp437);

// Padding to a column, as the listing's format does with "%-8s".
void BM_CutAndPadBytes_Ascii(benchmark::State& state) {
  const std::vector<std::string> names = AsciiNames();
  for (auto _ : state)
    for (const std::string& name : names) {
      // The byte-based baseline for ShowPadded: cut to 8 bytes, then resize pads a shorter name
      // with blanks to exactly 8.
      std::string field = CutTo(name, 8);
      field.resize(8, ' ');
      benchmark::DoNotOptimize(field);
    }
  state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_CutAndPadBytes_Ascii);

void BM_ShowPadded_Ascii(benchmark::State& state) {
  const std::vector<std::string> names = AsciiNames();
  // Printable ASCII names go through ShowPadded's byte path, cut and padded without decoding.
  for (auto _ : state)
    for (const std::string& name : names)
      benchmark::DoNotOptimize(ShowPadded(name, TextEncoding::kCp437, CodePage::Cp437(), 8));
  state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_ShowPadded_Ascii);

}  // namespace
}  // namespace kestra

// Defines main, which runs every benchmark registered above.
BENCHMARK_MAIN();
