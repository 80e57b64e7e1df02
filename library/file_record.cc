/*
 * Turns a directory-search entry into a FileRecord, splitting its name into Name and Ext, and
 * stores description and program-info texts, reporting a failed allocation through RaiseError.
 */
#include "library/file_record.h"

#include <new>

#include "library/fatal_error.h"
#include "library/platform/date_time.h"
#include "library/platform/paths.h"

namespace kestra {

FileRecord FileRecord::InitFromFind(const FindRecord& entry) {
  FileRecord rec;
  SplitName(entry.Name, &rec.Name, &rec.Ext);
  rec.Time = UnpackDateTime(entry.Time);
  rec.Attr = entry.Attr;
  rec.IsDir = (entry.Attr & kAttrDirectory) != 0;
  // A directory always gets size 0.
  rec.Size = rec.IsDir ? 0 : entry.Size;
  return rec;
}

void FileRecord::AssignDesc(std::string_view text) {
  try {
    // Only the first kMaxDesc characters are kept.
    desc_.assign(text.substr(0, kMaxDesc));
  } catch (const std::bad_alloc&) {
    RaiseError("AssignDesc: NIL Pointer detected!");
  }
}

void FileRecord::AssignProgInfo(std::string_view text) {
  try {
    prog_info_.assign(text);
  } catch (const std::bad_alloc&) {
    RaiseError("AssignProgInfo: NIL Pointer detected!");
  }
}

}  // namespace kestra
