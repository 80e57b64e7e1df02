#include "testing/ordering_records.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "library/platform/dos_types.h"

namespace kestra {

namespace {

std::unique_ptr<FileRecord> Record(const std::string& name, bool dir, int64_t size,
                                   const std::string& desc = "") {
  FindRecord entry;
  entry.Name = name;
  entry.Attr = dir ? kAttrDirectory : 0;
  entry.Size = size;
  auto rec = std::make_unique<FileRecord>(FileRecord::InitFromFind(entry));
  rec->AssignDesc(desc);
  return rec;
}

std::string BulkName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "f%03d", i);
  return name;
}

}  // namespace

std::vector<std::unique_ptr<FileRecord>> OrderingRecords(size_t bulk) {
  std::vector<std::unique_ptr<FileRecord>> special;
  special.push_back(Record("..", true, 0));
  special.push_back(Record("same", false, 1, "1"));
  special.push_back(Record("zz", true, 0));
  special.push_back(Record("Bin", true, 0));
  special.push_back(Record("sixteen-byte-pre.b", false, 2));
  special.push_back(Record("sixteen-byte-prefix", false, 2));
  special.push_back(Record("sixteen-byte-pre-a", false, 2));
  special.push_back(Record("\xE9t\xE9", false, 0));
  special.push_back(Record("A", false, 3));
  special.push_back(Record("same", false, 1, "2"));
  special.push_back(Record(".", true, 0));

  std::vector<std::unique_ptr<FileRecord>> files;
  for (size_t i = 0; i < bulk; ++i) files.push_back(Record(BulkName(int(i)), false, 0));
  std::mt19937 rng(11);
  std::shuffle(files.begin(), files.end(), rng);

  // Special record k goes before bulk file k * bulk / 11.
  std::vector<std::unique_ptr<FileRecord>> records;
  size_t next_file = 0;
  for (size_t k = 0; k < special.size(); ++k) {
    for (; next_file < k * bulk / special.size(); ++next_file)
      records.push_back(std::move(files[next_file]));
    records.push_back(std::move(special[k]));
  }
  for (; next_file < bulk; ++next_file) records.push_back(std::move(files[next_file]));
  return records;
}

std::string OrderedNames(const std::vector<std::unique_ptr<FileRecord>>& records) {
  std::string names;
  for (const auto& rec : records) {
    if (!names.empty()) names += ' ';
    names += rec->FullName();
    if (!rec->GetDesc().empty()) names += "#" + std::string(rec->GetDesc());
  }
  return names;
}

std::string BulkNames(int first, int last) {
  std::string names;
  const int step = first <= last ? 1 : -1;
  for (int i = first;; i += step) {
    if (!names.empty()) names += ' ';
    names += BulkName(i);
    if (i == last) break;
  }
  return names;
}

}  // namespace kestra
