#include "library/descriptions/file_record.h"

#include <new>

#include "library/program/fatal_error.h"
#include "library/platform/date_time.h"
#include "library/platform/paths.h"

namespace kestra {

FileRecord FileRecord::InitFromFind(const FindRecord& entry) {
  const std::string_view name = entry.Name;
  const size_t ext = ExtensionStart(name);
  // The texts are made in place: cheaper than filling empty ones.
  FileRecord rec(name.substr(0, ext), name.substr(ext));
  rec.SetStatus(entry);
  return rec;
}

void FileRecord::ReuseFor(const FindRecord& entry) {
  const std::string_view name = entry.Name;
  const size_t ext = ExtensionStart(name);
  Name.assign(name.data(), ext);
  Ext.assign(name.data() + ext, name.size() - ext);
  SetStatus(entry);
  LineRead = false;
  desc_.clear();
  rare_ = Rare();
}

void FileRecord::SetStatus(const FindRecord& entry) {
  Time = UnpackDateTime(entry.Time);
  Attr = entry.Attr;
  IsDir = (entry.Attr & kAttrDirectory) != 0;
  Size = IsDir ? 0 : entry.Size;
}

void FileRecord::AssignDesc(std::string_view text, TextEncoding /*encoding*/) {
  try {
    desc_.assign(text);
  } catch (const std::bad_alloc&) {
    RaiseError("AssignDesc: NIL Pointer detected!");
  }
}

const FileRecord::RareTexts FileRecord::Rare::kNoTexts;

FileRecord::RareTexts& FileRecord::Rare::Set() {
  if (!texts_) texts_ = std::make_unique<RareTexts>();
  return *texts_;
}

void FileRecord::AssignProgInfo(std::string_view text) {
  if (text.empty() && !rare_.Made()) return;
  try {
    rare_.Set().prog_info.assign(text);
  } catch (const std::bad_alloc&) {
    RaiseError("AssignProgInfo: NIL Pointer detected!");
  }
}

void FileRecord::AssignContinuation(std::string_view lines) {
  if (lines.empty() && !rare_.Made()) return;
  try {
    rare_.Set().continuation.assign(lines);
  } catch (const std::bad_alloc&) {
    RaiseError("AssignDesc: NIL Pointer detected!");
  }
}

void FileRecord::AddContinuationLine(std::string_view line) {
  try {
    std::string& continuation = rare_.Set().continuation;
    continuation.append(line);
    continuation.append("\r\n");
  } catch (const std::bad_alloc&) {
    RaiseError("AssignDesc: NIL Pointer detected!");
  }
}

void FileRecord::SetLineName(std::string_view name) {
  if (name.empty() && !rare_.Made()) return;
  rare_.Set().line_name.assign(name);
}

}  // namespace kestra
