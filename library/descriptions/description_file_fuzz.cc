// Reads arbitrary bytes as a description file (as they are, and as the
// text of a UTF-16 file of either byte order) into a small fixed list,
// under code page 437, under code page 1251 and under codepage=auto; gives
// every entry the file did not describe a description, so that its line is
// written for the first time (in the file's encoding where it can be);
// writes the list back and reads that again. Besides never crashing, the
// second reading must give every record the texts it had when written,
// and writing again must give the same bytes. Read once for every entry of
// the directory, given in another order than the list's, the file must
// give each entry the line the list's reading gives it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/descriptions/description_file.h"
#include "library/descriptions/file_list.h"
#include "library/text/text_helpers.h"

namespace {

using kestra::FileList;
using kestra::FileRecord;

const char* const kEntries[] = {
    ".",  "..",     "SRC/",  "readme.txt", "README.TXT", "my file.txt", "a",
    "\"q\"", "xxxxxxxxxxxxxxxxxxxx.long name", "tab\tname", "a\" b", "\xEF\xBB\xBFodd",
    // Names beyond ASCII: UTF-8, and bytes of code pages 437 and 1251.
    "caf\xC3\xA9.txt", "caf\x82.txt", "\xD0\x9F\xD1\x80\xD0\xB8.txt", "\xCF\xF0\xE8.dat",
    "\xE6\x97\xA5.txt",
};

const char* const kOnDisk[] = {".hidden", "gone.txt", "Exists"};

// The entry of the directory e names (a directory when it ends in "/").
kestra::FindRecord EntryOf(const char* e) {
  kestra::FindRecord entry;
  entry.Name = e;
  if (!entry.Name.empty() && entry.Name.back() == '/') {
    entry.Name.pop_back();
    entry.Attr = kestra::kAttrDirectory;
  }
  return entry;
}

std::unique_ptr<FileList> MakeList(const kestra::CodePageSetting& code_pages) {
  kestra::ListSettings settings;
  settings.SortCriterion = kestra::kSortName;
  settings.CodePages = code_pages;
  auto list = std::make_unique<FileList>(nullptr, settings);
  list->Init("", "", int(sizeof kEntries / sizeof kEntries[0]));
  for (const char* e : kEntries) {
    auto rec = std::make_unique<FileRecord>(FileRecord::InitFromFind(EntryOf(e)));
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


// The file of bytes read once for every entry, given in their order here
// (not a list's: some names alike stand in the other order), gives each
// entry of list (which read the same bytes) the line list gives it.
void CheckEveryEntryReading(std::string_view bytes, const FileList& list) {
  std::vector<kestra::FindRecord> entries;
  for (const char* e : kEntries) entries.push_back(EntryOf(e));
  const std::shared_ptr<const kestra::DescriptionFile> file = kestra::ReadEveryEntryDescriptions(
      entries, list.settings(), kestra::DescriptionFileLocation{kestra::kDescFileName, false},
      std::string(bytes), true);
  Check(file->encoding == list.DescFile().encoding);
  Check(file->code_page == list.DescFile().code_page);
  for (int i = 0; i < list.Count(); ++i) {
    const std::string name = list.At(i)->FullName();
    const kestra::DescriptionLine* shared = file->Find(name);
    const kestra::DescriptionLine* own = list.DescFile().Find(name);
    Check((shared == nullptr) == (own == nullptr));
    if (shared != nullptr)
      Check(shared->text == own->text && shared->by_characters == own->by_characters);
  }
}

void CheckRoundTrip(std::string_view bytes, const kestra::CodePageSetting& code_pages) {
  auto list = MakeList(code_pages);
  kestra::ReadDescriptionText(bytes, list.get());
  Check(list->DescFile().code_page != nullptr);
  CheckEveryEntryReading(bytes, *list);

  for (int i = 0; i < list->Count(); ++i) {
    const std::string_view desc = list->At(i)->GetDesc();
    const std::string_view info = list->At(i)->GetProgInfo();
    Check(desc.size() <= kestra::kMaxDescLine);
    Check(desc.empty() || (!IsBlankOrTab(desc.front()) && !IsBlankOrTab(desc.back())));
    Check(desc.find('\x04') == std::string::npos);
    Check(info.empty() || info[0] == '\x04');
  }
  // The entries the file did not describe are described now.
  for (int i = 0; i < list->Count(); ++i) {
    FileRecord* rec = list->At(i);
    if (!rec->LineRead() && rec->GetDesc().empty() && rec->GetContinuation().empty())
      rec->AssignDesc("new", list->DescFile().encoding);
  }

  std::vector<std::string> unwritable;
  std::string written = kestra::WriteDescriptionText(*list, OnDisk, &unwritable);
  auto again = MakeList(code_pages);
  kestra::ReadDescriptionText(written, again.get());
  for (int i = 0; i < list->Count(); ++i) {
    const FileRecord* before = list->At(i);
    const FileRecord* after = again->At(i);
    Check(before->FullName() == after->FullName());
    const std::string_view desc = before->GetDesc();
    const bool written = !desc.empty() || !before->GetContinuation().empty();
    const bool writable = std::find(unwritable.begin(), unwritable.end(), before->FullName()) ==
                          unwritable.end();
    // A line of bytes holds every name that can be quoted; a UTF-16 line
    // only names whose bytes are characters.
    if (written && list->DescFile().form == kestra::FileForm::kBytes)
      Check(writable == !kestra::WrittenName(before->FullName()).empty());
    if (!written || !writable) {
      Check(after->GetDesc().empty() && after->GetProgInfo().empty() &&
            after->GetContinuation().empty());
    } else {
      Check(after->GetDesc() == desc);
      Check(after->GetProgInfo() == before->GetProgInfo());
      Check(after->GetContinuation() == before->GetContinuation());
    }
  }
  // The lines on top come back as they were; the lines that describe no
  // entry come back while their entry exists, in their order.
  const auto leading = [](const kestra::DescriptionFile& file) {
    std::vector<std::string_view> texts;
    for (const kestra::DescriptionLine& line : file.LeadingLines()) texts.push_back(line.text);
    return texts;
  };
  const auto unlisted = [](const kestra::DescriptionFile& file, bool on_disk_only) {
    std::vector<std::string> texts;
    for (const kestra::DescriptionLine& line : file.Lines()) {
      if (!file.Unlisted(line) || (on_disk_only && !OnDisk(line.name))) continue;
      std::string text(line.text);
      for (const kestra::DescriptionLine& more : line.More()) text += "\n" + std::string(more.text);
      texts.push_back(text);
    }
    return texts;
  };
  Check(leading(again->DescFile()) == leading(list->DescFile()));
  Check(unlisted(again->DescFile(), false) == unlisted(list->DescFile(), true));
  Check(kestra::WriteDescriptionText(*again, OnDisk) == written);
  // What is written keeps the form the file was read in.
  Check(written.empty() || again->DescFile().form == list->DescFile().form);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  static const kestra::CodePageSetting kCodePages[] = {
      kestra::CodePageSetting(),
      kestra::CodePageSetting{kestra::CodePage::Named("1251"), false},
      kestra::CodePageSetting{nullptr, true},
  };
  for (const kestra::CodePageSetting& code_pages : kCodePages) {
    CheckRoundTrip(bytes, code_pages);
    // The same bytes as the text of a UTF-16 file of either byte order.
    CheckRoundTrip("\xFF\xFE" + std::string(bytes), code_pages);
    CheckRoundTrip("\xFE\xFF" + std::string(bytes), code_pages);
  }
  return 0;
}
