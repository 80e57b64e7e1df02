// Producing the finder's lines: the member line of an archive and the
// entry line of a directory, each written on to a redirected output, as a
// listing of many archives or of a large tree produces them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "finder/archives/archive_lines.h"
#include "finder/listing.h"
#include "finder/output.h"
#include "library/descriptions/file_record.h"
#include "library/listing/formats.h"
#include "library/platform/date_time.h"
#include "library/text/code_page.h"
#include "testing/pinned_formats.h"

namespace kestra {
namespace {

const int kLines = 1024;

// Members as a game archive holds them: short names, sizes of a few
// bytes to some megabytes, the stamps of one afternoon.
struct Member {
  std::u32string name;
  uint64_t size;
  uint32_t time;
};

std::vector<Member> Members() {
  std::vector<Member> members;
  for (int i = 0; i < kLines; ++i) {
    char name[16];
    snprintf(name, sizeof name, "m%04d.dat", i);
    const std::string bytes = name;
    const DateTime dt{2026, 12, 13, uint16_t(12 + i % 8), uint16_t(i % 60), 0};
    members.push_back({std::u32string(bytes.begin(), bytes.end()),
                       uint64_t(i) * 7919 % 5000000, PackDateTime(dt)});
  }
  return members;
}

std::vector<FileRecord> Records() {
  std::vector<FileRecord> records;
  for (int i = 0; i < kLines; ++i) {
    FileRecord r;
    char name[16];
    snprintf(name, sizeof name, "f%05d", i);
    r.Name = name;
    r.Ext = i % 3 == 0 ? ".txt" : ".dat";
    r.Size = int64_t(i) * 104729 % 90000000;
    r.Attr = 0x20;
    r.Time = DateTime{2026, 12, 13, uint16_t(i % 24), uint16_t(i % 60), 0};
    if (i % 2 == 0) r.AssignDesc("A description of file " + std::to_string(i));
    records.push_back(r);
  }
  return records;
}

// The member line of each member, written as the walk writes it: each
// member with a stamp of its own (0), or archives of 16 members sharing
// one, their texts kept as the archive's lister keeps them (1).
void BM_MemberLines(benchmark::State& state) {
  const Formats formats = PinnedFormats();
  std::vector<Member> members = Members();
  const bool shared_stamps = state.range(0) != 0;
  if (shared_stamps) {
    for (size_t i = 0; i < members.size(); ++i) members[i].time = members[i / 16 * 16].time;
  }
  std::string sink;
  Output out(&sink, false, Charset::kBytes);
  for (auto _ : state) {
    DateTimeTexts stamps(&formats);
    for (const Member& m : members)
      out.ListLine(MemberLine(m.name, m.size, m.time, formats, ArchiveColumns{8, 5},
                              MemberNames::kBytes, shared_stamps ? &stamps : nullptr));
    out.Flush();
    sink.clear();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_MemberLines)->Arg(0)->Arg(1);

// The entry line of each record, with a description column of 33 (the
// console's 80 columns) or the whole description (redirected).
void BM_EntryLines(benchmark::State& state) {
  const Formats formats = PinnedFormats();
  const std::vector<FileRecord> records = Records();
  std::string sink;
  Output out(&sink, false, Charset::kBytes);
  const std::optional<int> margin =
      state.range(0) ? std::optional<int>(77) : std::nullopt;
  Listing listing(&out, &formats, ComputeColumnWidths(formats, margin, false, 80),
                  false);
  for (auto _ : state) {
    for (const FileRecord& r : records)
      listing.ListEntry(r, "/tmp/tree/", TextEncoding::kCp437, CodePage::Cp437());
    out.Flush();
    sink.clear();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_EntryLines)->Arg(0)->Arg(1);

}  // namespace
}  // namespace kestra

BENCHMARK_MAIN();
