// Reads arbitrary bytes as a description file (as they are, and as the
// text of a UTF-16 file of either byte order) into a small fixed list,
// writes the list back and reads that again. Besides never crashing, the
// second reading must give every record the texts the first one gave it,
// and writing again must give the same bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "library/description_file.h"
#include "library/file_list.h"
#include "library/text_helpers.h"

namespace {

using kestra::FileList;
using kestra::FileRecord;

const char* const kEntries[] = {
    ".",  "..",     "SRC/",  "readme.txt", "README.TXT", "my file.txt", "a",
    "\"q\"", "xxxxxxxxxxxxxxxxxxxx.long name", "tab\tname", "a\" b", "\xEF\xBB\xBFodd",
};

const char* const kOnDisk[] = {".hidden", "gone.txt", "Exists"};

std::unique_ptr<FileList> MakeList() {
  kestra::ListSettings settings;
  settings.SortCriterion = kestra::kSortName;
  auto list = std::make_unique<FileList>(nullptr, settings);
  list->Init("", "", int(sizeof kEntries / sizeof kEntries[0]));
  for (const char* e : kEntries) {
    kestra::FindRecord entry;
    entry.Name = e;
    if (!entry.Name.empty() && entry.Name.back() == '/') {
      entry.Name.pop_back();
      entry.Attr = kestra::kAttrDirectory;
    }
    auto rec = std::make_unique<FileRecord>(FileRecord::InitFromFind(entry));
    if (!list->Insert(&rec)) abort();
  }
  return list;
}

bool OnDisk(std::string_view name) {
  for (const char* n : kOnDisk)
    if (kestra::EqualsIgnoringCase(name, n)) return true;
  return false;
}

void Check(bool ok) {
  if (!ok) abort();
}

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }


void CheckRoundTrip(std::string_view bytes) {
  auto list = MakeList();
  kestra::ReadDescriptionText(bytes, list.get());

  for (int i = 0; i < list->Count(); ++i) {
    const std::string& desc = list->At(i)->GetDesc();
    const std::string& info = list->At(i)->GetProgInfo();
    Check(desc.size() <= kestra::kMaxDescLine);
    Check(desc.empty() || (!IsBlankOrTab(desc.front()) && !IsBlankOrTab(desc.back())));
    Check(desc.find('\x04') == std::string::npos);
    Check(info.empty() || info[0] == '\x04');
  }

  std::string written = kestra::WriteDescriptionText(*list, OnDisk);
  auto again = MakeList();
  kestra::ReadDescriptionText(written, again.get());
  for (int i = 0; i < list->Count(); ++i) {
    const FileRecord* before = list->At(i);
    const FileRecord* after = again->At(i);
    Check(before->FullName() == after->FullName());
    bool writable = !kestra::WrittenName(before->FullName()).empty();
    const std::string& desc = before->GetDesc();
    const bool written = !desc.empty() || !before->GetContinuation().empty();
    if (!written || !writable) {
      Check(after->GetDesc().empty() && after->GetProgInfo().empty() &&
            after->GetContinuation().empty());
    } else {
      Check(after->GetDesc() == desc);
      Check(after->GetProgInfo() == before->GetProgInfo());
      Check(after->GetContinuation() == before->GetContinuation());
    }
  }
  size_t kept = 0;
  Check(again->LeadingLines == list->LeadingLines);
  for (const kestra::UnlistedLine& line : list->UnlistedLines) {
    std::string_view name = kestra::ParseDescriptionLine(line.text).name;
    if (!OnDisk(name)) continue;
    Check(kept < again->UnlistedLines.size() && again->UnlistedLines[kept] == line);
    ++kept;
  }
  Check(kept == again->UnlistedLines.size());
  Check(kestra::WriteDescriptionText(*again, OnDisk) == written);
  // What is written keeps the form the file was read in.
  Check(written.empty() || again->DescForm == list->DescForm);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckRoundTrip(bytes);
  // The same bytes as the text of a UTF-16 file of either byte order.
  CheckRoundTrip("\xFF\xFE" + std::string(bytes));
  CheckRoundTrip("\xFE\xFF" + std::string(bytes));
  return 0;
}
