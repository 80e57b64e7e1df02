/*
 * Holds one directory entry's name, status and texts. Each getter returns the text stored in the
 * record when its flag is set or no line is attached, and otherwise the attached line's text.
 * Program information, continuation and line name live in a RareTexts block that is only made when
 * one of them is set to something non-empty.
 */
#include "library/descriptions/file_record.h"

#include <new>

#include "library/program/fatal_error.h"
#include "library/platform/date_time.h"
#include "library/platform/paths.h"
#include "library/text/text_helpers.h"

namespace kestra {

FileRecord FileRecord::InitFromFind(const FindRecord& entry) {
  const std::string_view name = entry.Name;
  // ExtensionStart gives the offset where Ext begins; for "archive.tar.gz" it is 11, so Name is
  // "archive.tar" and Ext ".gz".
  const size_t ext = ExtensionStart(name);
  // The texts are made in place: cheaper than filling empty ones.
  FileRecord rec(name.substr(0, ext), name.substr(ext));
  rec.SetStatus(entry);
  return rec;
}

namespace {

// Sets text to bytes in the room it has: emptied and appended to, it
// skips the overlap checks of a general assignment.
void SetShortText(std::string* text, const char* bytes, size_t size) {
  text->clear();
  text->append(bytes, size);
}

}  // namespace

void FileRecord::ReuseFor(const FindRecord& entry) {
  const std::string_view name = entry.Name;
  const size_t ext = ExtensionStart(name);
  SetShortText(&Name, name.data(), ext);
  SetShortText(&Ext, name.data() + ext, name.size() - ext);
  SetStatus(entry);
  // Detaches any line and drops the stored texts, so a reused record matches one freshly built by
  // InitFromFind.
  SetLine(nullptr);
}

void FileRecord::SetStatus(const FindRecord& entry) {
  Time = UnpackDateTime(entry.Time);
  Attr = entry.Attr;
  IsDir = (entry.Attr & kAttrDirectory) != 0;
  Size = IsDir ? 0 : entry.Size;
}

void FileRecord::SetLine(const DescriptionLine* line) {
  line_ = line;
  desc_.clear();
  desc_set_ = false;
  // Assigning a fresh Rare frees any RareTexts block, so texts set for an earlier line do not
  // survive and SmallTexts can count the record again.
  rare_ = Rare();
}

void FileRecord::AssignDesc(std::string_view text, TextEncoding /*encoding*/) {
  try {
    desc_.assign(text);
    desc_set_ = true;
  } catch (const std::bad_alloc&) {
    RaiseError("AssignDesc: NIL Pointer detected!");
  }
}

std::string_view FileRecord::GetDesc() const {
  // A stored description wins even when it is empty, so AssignDesc("") hides the line's text.
  if (desc_set_ || line_ == nullptr) return desc_;
  return Stripped(line_->desc);
}

std::string_view FileRecord::GetProgInfo() const {
  const RareTexts& rare = rare_.Get();
  if (rare.prog_info_set || line_ == nullptr) return rare.prog_info;
  return line_->prog_info;
}

std::string FileRecord::GetContinuation() const {
  const RareTexts& rare = rare_.Get();
  if (rare.continuation_set || line_ == nullptr) return rare.continuation;
  std::string lines;
  for (const DescriptionLine& more : line_->More()) {
    lines.append(more.text);
    // The text is rebuilt on each call; lines " a" and "\tb" give " a\r\n\tb\r\n".
    lines.append("\r\n");
  }
  return lines;
}

std::string_view FileRecord::GetLineName() const {
  const RareTexts& rare = rare_.Get();
  if (rare.line_name_set || line_ == nullptr) return rare.line_name;
  return line_->by_characters ? line_->name : std::string_view();
}

const FileRecord::RareTexts FileRecord::Rare::kNoTexts;

FileRecord::RareTexts& FileRecord::Rare::Set() {
  if (!texts_) texts_ = std::make_unique<RareTexts>();
  return *texts_;
}

void FileRecord::AssignProgInfo(std::string_view text) {
  // Setting empty over nothing returns early, so no RareTexts block is made and the record stays
  // small enough for reuse.
  if (text.empty() && GetProgInfo().empty()) return;
  try {
    RareTexts& rare = rare_.Set();
    rare.prog_info.assign(text);
    rare.prog_info_set = true;
  } catch (const std::bad_alloc&) {
    RaiseError("AssignProgInfo: NIL Pointer detected!");
  }
}

void FileRecord::AssignContinuation(std::string_view lines) {
  if (lines.empty() && GetContinuation().empty()) return;
  try {
    RareTexts& rare = rare_.Set();
    rare.continuation.assign(lines);
    rare.continuation_set = true;
  } catch (const std::bad_alloc&) {
    RaiseError("AssignDesc: NIL Pointer detected!");
  }
}

void FileRecord::AddContinuationLine(std::string_view line) {
  try {
    // Starts from the current continuation, which may be the line's, so those lines stay ahead of
    // the new one once the stored copy takes over.
    std::string lines = GetContinuation();
    lines.append(line);
    lines.append("\r\n");
    RareTexts& rare = rare_.Set();
    rare.continuation = std::move(lines);
    rare.continuation_set = true;
  } catch (const std::bad_alloc&) {
    RaiseError("AssignDesc: NIL Pointer detected!");
  }
}

void FileRecord::SetLineName(std::string_view name) {
  if (name.empty() && GetLineName().empty()) return;
  RareTexts& rare = rare_.Set();
  rare.line_name.assign(name);
  rare.line_name_set = true;
}

}  // namespace kestra
