#include "library/description_file.h"

#include <algorithm>
#include <vector>

#include "library/file_list.h"
#include "library/file_record.h"
#include "library/name_index.h"
#include "library/platform/dos_types.h"
#include "library/platform/file_system.h"
#include "library/platform/paths.h"
#include "library/text/encoding_detection.h"
#include "library/text/utf8.h"
#include "library/text_helpers.h"

namespace kestra {

namespace {

const char kCtrlD = '\x04';
const char kCtrlZ = '\x1A';
const size_t kNameCountedAtMost = 12;

bool IsLineEnd(char c) { return c == '\r' || c == '\n' || c == kCtrlZ; }

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

std::string_view Stripped(std::string_view s) {
  while (!s.empty() && IsBlankOrTab(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankOrTab(s.back())) s.remove_suffix(1);
  return s;
}

// Where a line's name lies: the name itself, and the length of the field
// that holds it on the line (quotes included).
struct NameField {
  std::string_view name;
  size_t length = 0;
  size_t quotes = 0;
};

// A line that begins with a double quote takes its name up to the first
// quote that is followed by a blank or the end of the line; without such a
// quote, and on every other line, the name runs to the first blank.
NameField FindNameField(std::string_view line) {
  NameField field;
  if (!line.empty() && line[0] == '"') {
    for (size_t j = 1; j < line.size(); ++j) {
      if (line[j] == '"' && (j + 1 == line.size() || line[j + 1] == ' ')) {
        field.name = line.substr(1, j - 1);
        field.length = j + 1;
        field.quotes = 2;
        return field;
      }
    }
  }
  field.name = line.substr(0, line.find(' '));
  field.length = field.name.size();
  return field;
}

bool HasLineEnd(std::string_view s) {
  return std::any_of(s.begin(), s.end(), IsLineEnd);
}

void AppendWithoutLineEnds(std::string_view s, std::string* out) {
  for (char c : s) out->push_back(IsLineEnd(c) ? ' ' : c);
}

}  // namespace

DescriptionLine ParseDescriptionLine(std::string_view line) {
  NameField field = FindNameField(line);
  size_t name_over = field.name.size() > kNameCountedAtMost
                         ? field.name.size() - kNameCountedAtMost
                         : 0;
  size_t limit = kMaxDescLine + field.quotes + name_over;

  // The limit counts characters: read as UTF-8, so that a line of 255
  // characters of any script is taken whole (an ASCII or CP437 line, whose
  // bytes form no sequences, is cut at 255 bytes as before).
  DescriptionLine parsed;
  parsed.text = line.substr(0, CharsPrefixBytes(line, TextEncoding::kUtf8, limit));
  parsed.name = field.name;
  if (field.length < parsed.text.size()) {  // a separator blank follows
    std::string_view rest = parsed.text.substr(field.length + 1);
    size_t marker = rest.find(kCtrlD);
    parsed.desc = rest.substr(0, marker);
    if (marker != std::string_view::npos) parsed.prog_info = rest.substr(marker);
  }
  return parsed;
}

void ParseDescriptionText(
    std::string_view bytes, bool* has_bom,
    const std::function<void(const DescriptionLine&)>& visit) {
  size_t pos = 0;
  *has_bom = bytes.substr(0, 3) == kUtf8Bom;
  if (*has_bom) pos = 3;
  for (;;) {
    size_t end = pos;
    while (end < bytes.size() && !IsLineEnd(bytes[end])) ++end;
    std::string_view line = bytes.substr(pos, end - pos);
    pos = end < bytes.size() ? end + 1 : end;  // the line end is consumed
    if (!line.empty()) visit(ParseDescriptionLine(line));
    if (pos >= bytes.size() || bytes[pos] == kCtrlZ) break;
  }
}

void ReadDescriptionText(std::string_view bytes, FileList* list) {
  NameIndex index(list);
  EncodingDetector encoding;
  // The limit counts characters, and the encoding is known only once every
  // line is read: a description is kept to 200 characters read as UTF-8
  // (at least 200 bytes) and cut again below when the file is CP437.
  bool too_long_bytes = false;
  bool too_long_chars = false;
  bool any_cut_needed = false;
  ParseDescriptionText(bytes, &list->HasBom, [&](const DescriptionLine& line) {
    encoding.Add(line.desc, line.text.size() >= kMaxDescLine);
    if (line.desc.size() > kMaxDesc) {
      too_long_bytes = true;
      if (CharsPrefixBytes(line.desc, TextEncoding::kUtf8, kMaxDesc) < line.desc.size())
        too_long_chars = true;
    }
    FileRecord* rec = index.Find(line.name);
    if (rec != nullptr) {
      rec->AssignDesc(Stripped(line.desc), TextEncoding::kUtf8);
      if (rec->GetDesc().size() > kMaxDesc) any_cut_needed = true;
      rec->AssignProgInfo(line.prog_info);
    } else if (!line.name.empty()) {
      list->UnlistedLines.emplace_back(line.text);
    }
  });
  const EncodingDecision decision =
      encoding.Decide(list->HasBom, list->settings().DefaultEncoding);
  list->DescEncoding = decision.encoding;
  list->DescEncodingBasis = decision.basis;
  if (decision.encoding == TextEncoding::kUtf8 ? too_long_chars : too_long_bytes)
    list->DescTooLong = true;
  if (any_cut_needed && decision.encoding == TextEncoding::kCp437) {
    for (int i = 0; i < list->Count(); ++i) {
      FileRecord* rec = list->At(i);
      if (rec->GetDesc().size() > kMaxDesc) rec->AssignDesc(std::string(rec->GetDesc()));
    }
  }
}

std::string FindDescriptionFile(FileSystem* fs) {
  // The two usual spellings are tried directly, which costs no listing of
  // the directory; any other spelling needs one.
  for (const char* name : {"DESCRIPT.ION", "descript.ion"}) {
    FindRecord found;
    if (fs->Stat(name, &found) == kDosOk && (found.Attr & kAttrDirectory) == 0)
      return name;
  }
  return FindNameIgnoringCase(fs, ".", kDescFileName, true);
}

std::string FindBackupFile(FileSystem* fs) {
  for (const char* name : {"DESCRIPT.OLD", "descript.old"}) {
    FindRecord found;
    if (fs->Stat(name, &found) == kDosOk && (found.Attr & kAttrDirectory) == 0)
      return name;
  }
  return FindNameIgnoringCase(fs, ".", kBackupFileName, true);
}

namespace {

// Puts the letters of to in place of the last three of name where they
// are a case of from, keeping each letter's case.
std::string SwapExtension(const std::string& name, const char* from, const char* to) {
  std::string out = name;
  if (out.size() < 3) return out;
  for (size_t i = 0; i < 3; ++i) {
    char& c = out[out.size() - 3 + i];
    const bool upper = c >= 'A' && c <= 'Z';
    if (LoCase(c) == from[i]) c = upper ? UpCase(to[i]) : to[i];
  }
  return out;
}

}  // namespace

std::string BackupName(const std::string& desc_file_name) {
  if (desc_file_name.size() < 3) return desc_file_name + ".old";
  return SwapExtension(desc_file_name, "ion", "old");
}

std::string NameFromBackup(const std::string& backup_name) {
  if (backup_name.size() < 3) return kNewDescFileName;
  return SwapExtension(backup_name, "old", "ion");
}

DescriptionFileLocation LocateDescriptionFile(FileSystem* fs) {
  DescriptionFileLocation location;
  location.name = FindDescriptionFile(fs);
  if (location.name.empty()) {
    location.name = FindBackupFile(fs);
    location.from_backup = !location.name.empty();
  }
  return location;
}

void ReadDescriptionFile(FileSystem* fs, FileList* list,
                         const DescriptionFileLocation& location) {
  if (location.name.empty()) return;
  std::string bytes;
  list->DescFileName = location.name;
  list->DescFromBackup = location.from_backup;
  if (fs->ReadFile(location.name, &bytes) != kDosOk) {
    list->DescFileUnreadable = true;
    return;
  }
  ReadDescriptionText(bytes, list);
}

void ReadDescriptionFile(FileSystem* fs, FileList* list) {
  ReadDescriptionFile(fs, list, LocateDescriptionFile(fs));
}

namespace {

// The entry named name (upper case) in any case: the exact name, else its
// lower case, else the first other case in directory order. Directories
// are passed over.
std::string ChooseByCase(const std::vector<FindRecord>& entries,
                         const std::string& name) {
  const std::string lower = LowerCopy(name);
  const FindRecord* lower_found = nullptr;
  const FindRecord* other = nullptr;
  for (const FindRecord& entry : entries) {
    if (entry.Name.size() != name.size() || (entry.Attr & kAttrDirectory) != 0)
      continue;
    if (entry.Name == name) return entry.Name;
    if (entry.Name == lower) {
      if (lower_found == nullptr) lower_found = &entry;
    } else if (other == nullptr && EqualsIgnoringCase(entry.Name, name)) {
      other = &entry;
    }
  }
  if (lower_found != nullptr) return lower_found->Name;
  return other != nullptr ? other->Name : std::string();
}

}  // namespace

DescriptionFileLocation LocateDescriptionFile(const std::vector<FindRecord>& entries) {
  DescriptionFileLocation location;
  location.name = ChooseByCase(entries, kDescFileName);
  if (location.name.empty()) {
    location.name = ChooseByCase(entries, kBackupFileName);
    location.from_backup = !location.name.empty();
  }
  return location;
}

std::string WrittenName(std::string_view name) {
  if (name.empty() || HasLineEnd(name)) return std::string();
  std::string written;
  if (name.find(' ') == std::string_view::npos && name[0] != '"') {
    written = name;
  } else {
    written.reserve(name.size() + 2);
    written.push_back('"');
    written.append(name);
    written.push_back('"');
  }
  // The reader must find exactly this name again.
  std::string probe = written + " ";
  NameField field = FindNameField(probe);
  if (field.name != name || field.length != written.size()) return std::string();
  return written;
}

bool AppendEntryLine(const FileRecord& rec, std::string* out) {
  std::string_view desc = Stripped(rec.GetDesc());
  if (desc.empty()) return false;
  std::string name = WrittenName(rec.FullName());
  if (name.empty()) return false;
  out->append(name);
  out->push_back(' ');
  AppendWithoutLineEnds(desc, out);
  AppendWithoutLineEnds(rec.GetProgInfo(), out);
  out->append("\r\n");
  return true;
}

std::string WriteDescriptionText(const FileList& list,
                                 const EntryExists& entry_exists,
                                 std::vector<std::string>* unwritable) {
  std::string out;
  if (list.HasBom) out = kUtf8Bom;
  size_t lines = 0;
  for (int i = 0; i < list.Count(); ++i) {
    const FileRecord& rec = *list.At(i);
    if (AppendEntryLine(rec, &out)) {
      ++lines;
    } else if (unwritable != nullptr && !Stripped(rec.GetDesc()).empty()) {
      unwritable->push_back(rec.FullName());
    }
  }
  for (const std::string& text : list.UnlistedLines) {
    if (text.empty() || HasLineEnd(text)) continue;
    DescriptionLine line = ParseDescriptionLine(text);
    if (line.name.empty() || !entry_exists(line.name)) continue;
    out.append(line.text);
    out.append("\r\n");
    ++lines;
  }
  if (lines == 0) return std::string();
  // A first line that itself begins with the mark's bytes would lose them
  // on reading; a mark in front keeps them.
  if (!list.HasBom && std::string_view(out).substr(0, 3) == kUtf8Bom)
    out.insert(0, kUtf8Bom);
  // A file that is UTF-8 only by the setting takes the mark other programs
  // recognise it by, once it holds more than ASCII.
  else if (!list.HasBom && list.DescEncoding == TextEncoding::kUtf8 &&
           list.DescEncodingBasis == EncodingBasis::kDefault && !IsAscii(out))
    out.insert(0, kUtf8Bom);
  return out;
}

bool DirectoryEntryNames::Exists(std::string_view name) {
  if (!loaded_) {
    // Names only: an entry whose status cannot be read (a link that points
    // nowhere) still exists.
    std::vector<std::string> names;
    listed_ = fs_->ListNames(dir_, &names) == kDosOk;
    for (const std::string& n : names) lower_names_.insert(LowerCopy(n));
    loaded_ = true;
  }
  return !listed_ || lower_names_.count(LowerCopy(name)) != 0;
}

}  // namespace kestra
