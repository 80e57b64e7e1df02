#include "library/descriptions/description_file.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "library/descriptions/file_list.h"
#include "library/descriptions/file_record.h"
#include "library/descriptions/name_index.h"
#include "library/platform/dos_types.h"
#include "library/platform/file_system.h"
#include "library/platform/paths.h"
#include "library/text/encoding_detection.h"
#include "library/text/text_codec.h"
#include "library/text/utf16.h"
#include "library/text/utf8.h"
#include "library/text/text_helpers.h"

namespace kestra {

namespace {

const char kCtrlD = '\x04';
const char kCtrlZ = '\x1A';

bool IsLineEnd(char c) { return c == '\r' || c == '\n' || c == kCtrlZ; }

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// The position of the first byte at or after pos in s for which is_stop
// holds, or s.size(). Every stop byte is below limit (at most 80h), so
// the search goes sixteen or eight bytes at a time to the next byte below
// limit: most text has none.
template <typename IsStop>
size_t FindStop(std::string_view s, size_t pos, uint8_t limit, IsStop is_stop) {
  const char* p = s.data();
  const size_t n = s.size();
#if defined(__SSE2__)
  // A byte below limit is one that the unsigned minimum with limit - 1
  // leaves as it is.
  const __m128i highest = _mm_set1_epi8(char(limit - 1));
  while (pos + 16 <= n) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + pos));
    unsigned below = unsigned(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, highest), bytes)));
    for (; below != 0; below &= below - 1) {
      const size_t at = pos + size_t(std::countr_zero(below));
      if (is_stop(p[at])) return at;
    }
    pos += 16;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kTops = 0x8080808080808080ull;
    while (pos + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, p + pos, 8);
      // The top bit of each byte below limit; a borrow can set more bits
      // above such a byte, never below it, so the lowest bit marks the
      // first one.
      const uint64_t below = (word - kOnes * limit) & ~word & kTops;
      if (below == 0) {
        pos += 8;
        continue;
      }
      const size_t at = pos + size_t(std::countr_zero(below)) / 8;
      if (is_stop(p[at])) return at;
      pos = at + 1;
    }
  }
  while (pos < n && !is_stop(p[pos])) ++pos;
  return pos;
}

// The first CR, LF or Ctrl-Z at or after pos, or bytes.size().
size_t FindLineEnd(std::string_view bytes, size_t pos) {
  return FindStop(bytes, pos, 0x20, [](char c) { return IsLineEnd(c); });
}

// Where a line's name lies: the name itself, and the length of the field
// that holds it on the line (quotes included).
struct NameField {
  std::string_view name;
  size_t length = 0;
};

// A line that begins with a double quote takes its name up to the first
// quote that is followed by a blank, a tab or the end of the line; without
// such a quote, and on every other line, the name runs to the first blank
// or tab.
NameField FindNameField(std::string_view line) {
  NameField field;
  if (!line.empty() && line[0] == '"') {
    for (size_t j = 1; j < line.size(); ++j) {
      if (line[j] == '"' && (j + 1 == line.size() || IsBlankOrTab(line[j + 1]))) {
        field.name = line.substr(1, j - 1);
        field.length = j + 1;
        return field;
      }
    }
  }
  const size_t end = FindStop(line, 0, ' ' + 1, [](char c) { return IsBlankOrTab(c); });
  field.name = line.substr(0, end);
  field.length = end;
  return field;
}

bool HasLineEnd(std::string_view s) {
  return std::any_of(s.begin(), s.end(), IsLineEnd);
}

void AppendWithoutLineEnds(std::string_view s, std::string* out) {
  for (char c : s) out->push_back(IsLineEnd(c) ? ' ' : c);
}

// Appends continuation lines kept as read (each followed by CR LF) so that
// they read back as continuation lines: each begins with a blank or a tab
// and holds no line end.
void AppendContinuation(std::string_view lines, std::string* out) {
  while (!lines.empty()) {
    size_t end = lines.find("\r\n");
    std::string_view line = lines.substr(0, end);
    lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 2);
    if (line.empty()) continue;
    if (!IsBlankOrTab(line.front())) out->push_back(' ');
    AppendWithoutLineEnds(line, out);
    out->append("\r\n");
  }
}

// Appends continuation lines as read, each followed by CR LF.
void AppendLines(std::span<const DescriptionLine> lines, std::string* out) {
  for (const DescriptionLine& line : lines) {
    out->append(line.text);
    out->append("\r\n");
  }
}

}  // namespace

void DescriptionFile::Clear(TextEncoding default_encoding,
                            const CodePage& default_code_page) {
  name.clear();
  from_backup = false;
  unreadable = false;
  identity = FileIdentity();
  too_long = false;
  has_bom = false;
  form = FileForm::kBytes;
  odd_byte.clear();
  encoding = default_encoding;
  encoding_basis = EncodingBasis::kDefault;
  code_page = &default_code_page;
  text_.clear();
  lines_.clear();
  fates_.clear();
  leading_count_ = 0;
  entry_names_.clear();
  line_of_entry_.clear();
  index_ = NameIndex();
}

DescriptionLine ParseDescriptionLine(std::string_view line) {
  DescriptionLine parsed;
  parsed.cut = line.size() > kMaxDescLine;
  parsed.text = line.substr(0, kMaxDescLine);
  if (!parsed.text.empty() && IsBlankOrTab(parsed.text.front())) {
    parsed.continuation = true;
    return parsed;
  }
  NameField field = FindNameField(parsed.text);
  parsed.name = field.name;
  if (field.length < parsed.text.size()) {  // a separator blank or tab follows
    std::string_view rest = parsed.text.substr(field.length + 1);
    size_t marker = rest.find(kCtrlD);
    parsed.desc = rest.substr(0, marker);
    if (marker != std::string_view::npos) parsed.prog_info = rest.substr(marker);
  }
  return parsed;
}

namespace {

// Splits the bytes of a description file into lines and calls visit for
// each non-empty one, in file order. *has_bom tells whether the bytes
// began with a UTF-8 byte order mark (which is not part of the first
// line).
template <typename Visit>
void ForEachDescriptionLine(std::string_view bytes, bool* has_bom, Visit&& visit) {
  size_t pos = 0;
  *has_bom = bytes.substr(0, 3) == kUtf8Bom;
  if (*has_bom) pos = 3;
  for (;;) {
    const size_t end = FindLineEnd(bytes, pos);
    std::string_view line = bytes.substr(pos, end - pos);
    pos = end < bytes.size() ? end + 1 : end;  // the line end is consumed
    if (!line.empty()) visit(ParseDescriptionLine(line));
    if (pos >= bytes.size() || bytes[pos] == kCtrlZ) break;
  }
}

// The given names by their characters, for lines whose names match no
// name byte for byte: exactly, then with A-Z folded. Made on the first
// look-up.
class CharacterNameIndex {
 public:
  CharacterNameIndex(const std::vector<std::string>& names, const CodePage& page,
                     const ListOrder* order)
      : names_(names), page_(page), order_(order) {}

  int32_t Find(std::string_view name, TextEncoding encoding) {
    if (!built_) Build();
    std::u32string chars = DecodeText(name, encoding, page_);
    auto found = exact_.find(chars);
    if (found != exact_.end()) return found->second;
    found = caseless_.find(Folded(std::move(chars)));
    return found == caseless_.end() ? -1 : found->second;
  }

 private:
  static std::u32string Folded(std::u32string s) {
    for (char32_t& c : s)
      if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
    return s;
  }

  void Build() {
    built_ = true;
    for (size_t i = 0; i < names_.size(); ++i) {
      std::u32string chars = DecodeName(names_[i], page_);
      Add(&caseless_, Folded(chars), int32_t(i));
      Add(&exact_, std::move(chars), int32_t(i));
    }
  }

  // The first name in list order keeps its characters.
  void Add(std::unordered_map<std::u32string, int32_t>* table, std::u32string chars,
           int32_t index) {
    const auto [at, added] = table->emplace(std::move(chars), index);
    if (!added && order_ != nullptr && (*order_)(index, at->second)) at->second = index;
  }

  const std::vector<std::string>& names_;
  const CodePage& page_;
  const ListOrder* order_;
  bool built_ = false;
  std::unordered_map<std::u32string, int32_t> exact_;
  std::unordered_map<std::u32string, int32_t> caseless_;
};

// The description text of a line: a continuation line, or the
// description; either up to its first 04h, after which other programs keep
// binary markers.
std::string_view DecidingText(const DescriptionLine& line) {
  std::string_view text = line.continuation ? line.text : line.desc;
  return text.substr(0, text.find(kCtrlD));
}

// The encoding of a file of the given bytes, given its lines: bytes of
// plain ASCII hold neither a byte order mark nor a text beyond ASCII, and
// leave it to the default. Under auto, a file decided by texts in a code
// page takes the code page they are detected in; any other the setting's.
template <typename Lines>
EncodingDecision DecideEncoding(std::string_view bytes, const Lines& lines,
                                TextEncoding default_encoding,
                                const CodePageSetting& code_pages, const CodePage** page) {
  EncodingDetector encoding;
  if (!IsAscii(bytes))
    lines([&](const DescriptionLine& line) {
      encoding.Add(line.continuation ? line.text : line.desc, line.cut);
    });
  const EncodingDecision decision =
      encoding.Decide(bytes.substr(0, 3) == kUtf8Bom, default_encoding);
  *page = &code_pages.Fixed();
  if (code_pages.automatic && decision.basis == EncodingBasis::kTexts &&
      decision.encoding == TextEncoding::kCp437) {
    std::string texts;
    lines([&](const DescriptionLine& line) {
      texts.append(DecidingText(line));
      texts.append("\r\n");
    });
    *page = &DetectCodePage(texts);
  }
  return decision;
}

// Whether a reading of the bytes text would decide the encoding and code
// page list has.
bool ReadsAsList(std::string_view text, const FileList& list) {
  const CodePage* page = nullptr;
  const EncodingDecision decision = DecideEncoding(
      text,
      [text](auto&& visit) {
        bool has_bom = false;
        ForEachDescriptionLine(text, &has_bom, visit);
      },
      list.settings().DefaultEncoding, list.settings().CodePages, &page);
  return decision.encoding == list.DescFile().encoding && page == list.DescFile().code_page;
}

}  // namespace

void DescriptionFile::Read(std::string bytes, std::vector<std::string> entry_names,
                           TextEncoding default_encoding, const CodePageSetting& code_pages,
                           const ListOrder* order) {
  form = FileFormOf(bytes);
  if (form == FileForm::kBytes) {
    text_ = std::move(bytes);
  } else {
    // A UTF-16 file is read as the UTF-8 text it holds.
    text_ = Utf16ToUtf8(std::string_view(bytes).substr(FileFormMark(form).size()),
                        form == FileForm::kUtf16Be, &odd_byte);
  }
  has_bom = text_.substr(0, 3) == kUtf8Bom;
  ParseLines();
  // The encoding is decided from every line before names are matched,
  // since a name that matches no entry byte for byte is compared by its
  // characters in that encoding. The text of a UTF-16 file is decided by
  // its mark.
  if (form == FileForm::kBytes) {
    const EncodingDecision decision = DecideEncoding(
        text_,
        [this](auto&& visit) {
          for (const DescriptionLine& line : lines_) visit(line);
        },
        default_encoding, code_pages, &code_page);
    encoding = decision.encoding;
    encoding_basis = decision.basis;
  } else {
    encoding = TextEncoding::kUtf8;
    encoding_basis = EncodingBasis::kMark;
    code_page = &code_pages.Fixed();
  }
  entry_names_ = std::move(entry_names);
  index_ = NameIndex(&entry_names_, order);
  MatchLines(order);
  index_.ForgetOrder();
}

void DescriptionFile::ParseLines() {
  bool bom = false;
  // Most files end their lines in LF: room for as many lines as it has.
  lines_.reserve(size_t(std::count(text_.begin(), text_.end(), '\n')) + 1);
  // Where a continuation line goes: the top of the file until a line names
  // something, then the line above it.
  size_t owner = SIZE_MAX;
  ForEachDescriptionLine(text_, &bom, [&](const DescriptionLine& line) {
    if (line.cut) too_long = true;
    if (line.continuation) {
      if (owner == SIZE_MAX)
        ++leading_count_;
      else
        ++lines_[owner].more_count;
    } else {
      owner = lines_.size();
    }
    lines_.push_back(line);
  });
  fates_.assign(lines_.size(), Fate::kContinuation);
}

void DescriptionFile::MatchLines(const ListOrder* order) {
  line_of_entry_.assign(entry_names_.size(), -1);
  CharacterNameIndex by_characters(entry_names_, *code_page, order);
  for (size_t i = 0; i < lines_.size(); ++i) {
    DescriptionLine& line = lines_[i];
    if (line.continuation) continue;
    if (line.name.empty()) {
      fates_[i] = Fate::kDropped;
      continue;
    }
    int32_t entry = index_.Find(line.name);
    if (entry < 0 && !IsAscii(line.name)) {
      entry = by_characters.Find(line.name, encoding);
      line.by_characters = entry >= 0;
    }
    if (entry < 0) {
      fates_[i] = Fate::kUnlisted;
      continue;
    }
    // A later line for the same entry replaces an earlier one, which is
    // dropped with its continuation lines.
    int32_t& taken = line_of_entry_[size_t(entry)];
    if (taken >= 0) fates_[size_t(taken)] = Fate::kDropped;
    taken = int32_t(i);
    fates_[i] = Fate::kEntry;
  }
}

const DescriptionLine* DescriptionFile::Find(std::string_view entry_name) const {
  const int32_t entry = index_.FindExact(entry_name);
  return entry < 0 ? nullptr : LineOfEntry(size_t(entry));
}

void ReadDescriptionText(std::string_view bytes, FileList* list) {
  list->ReadDescriptions(std::string(bytes));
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

namespace {

// The one rule that picks the file named name (upper case) in any case
// among a directory's entries, in directory order: the exact name, else
// its lower case (given as lower), else the first other case. Directories
// are passed over: is_file tells whether an entry is no directory, and is
// asked only of entries whose name is a case of name.
template <typename Entry, typename NameOf, typename IsFile>
std::string ChooseByCase(const std::vector<Entry>& entries, NameOf name_of, IsFile is_file,
                         const std::string& name, const std::string& lower) {
  const std::string* lower_found = nullptr;
  const std::string* other = nullptr;
  for (const Entry& entry : entries) {
    const std::string& entry_name = name_of(entry);
    if (entry_name.size() != name.size()) continue;
    if (entry_name == name) {
      if (is_file(entry)) return entry_name;
    } else if (entry_name == lower) {
      if (lower_found == nullptr && is_file(entry)) lower_found = &entry_name;
    } else if (other == nullptr && EqualsIgnoringCase(entry_name, name) && is_file(entry)) {
      other = &entry_name;
    }
  }
  if (lower_found != nullptr) return *lower_found;
  return other != nullptr ? *other : std::string();
}

const std::string& DescName() {
  static const std::string name = kDescFileName;
  return name;
}
const std::string& DescLower() {
  static const std::string name = LowerCopy(kDescFileName);
  return name;
}

// The description file among entries, else the backup of a save cut short.
template <typename Entry, typename NameOf, typename IsFile>
DescriptionFileLocation Locate(const std::vector<Entry>& entries, NameOf name_of,
                               IsFile is_file) {
  static const std::string backup_name = kBackupFileName;
  static const std::string backup_lower = LowerCopy(kBackupFileName);
  DescriptionFileLocation location;
  location.name = ChooseByCase(entries, name_of, is_file, DescName(), DescLower());
  if (location.name.empty()) {
    location.name = ChooseByCase(entries, name_of, is_file, backup_name, backup_lower);
    location.from_backup = !location.name.empty();
  }
  return location;
}

const std::string& NameOfRecord(const FindRecord& entry) { return entry.Name; }
bool RecordIsFile(const FindRecord& entry) { return (entry.Attr & kAttrDirectory) == 0; }
const std::string& NameItself(const std::string& name) { return name; }

// Tells whether the entry name of the current directory is no directory,
// by its status.
struct StatusIsFile {
  FileSystem* fs;
  bool operator()(const std::string& name) const {
    FindRecord found;
    return fs->Stat(name, &found) == kDosOk && (found.Attr & kAttrDirectory) == 0;
  }
};

}  // namespace

DescriptionFileLocation LocateDescriptionFile(const std::vector<FindRecord>& entries) {
  return Locate(entries, NameOfRecord, RecordIsFile);
}

DescriptionFileLocation LocateDescriptionFile(FileSystem* fs,
                                              const std::vector<std::string>& names) {
  return Locate(names, NameItself, StatusIsFile{fs});
}

std::string FindDescriptionFile(FileSystem* fs, const std::vector<std::string>& names) {
  return ChooseByCase(names, NameItself, StatusIsFile{fs}, DescName(), DescLower());
}

std::vector<std::string> BackupFiles(FileSystem* fs, const std::vector<std::string>& names) {
  std::vector<std::string> backups;
  const StatusIsFile is_file{fs};
  for (const std::string& name : names)
    if (EqualsIgnoringCase(name, kBackupFileName) && is_file(name)) backups.push_back(name);
  return backups;
}

DescriptionFileLocation LocateDescriptionFile(FileSystem* fs) {
  std::vector<std::string> names;
  if (fs->ListNames(".", &names) != kDosOk) return DescriptionFileLocation();
  return LocateDescriptionFile(fs, names);
}

void ReadDescriptionFile(FileSystem* fs, FileList* list,
                         const DescriptionFileLocation& location) {
  if (location.name.empty()) return;
  std::string bytes;
  DescriptionFile& file = list->OwnDescFile();
  file.name = location.name;
  file.from_backup = location.from_backup;
  if (fs->ReadFile(location.name, &bytes) != kDosOk) {
    file.unreadable = true;
    return;
  }
  list->ReadDescriptions(std::move(bytes));
}

void ReadDescriptionFile(FileSystem* fs, FileList* list) {
  ReadDescriptionFile(fs, list, LocateDescriptionFile(fs));
}

std::string WrittenName(std::string_view name) {
  if (name.empty() || HasLineEnd(name)) return std::string();
  std::string written;
  if (name.find_first_of(std::string_view(" \t\x04", 3)) == std::string_view::npos &&
      name[0] != '"') {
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

namespace {

// Whether a UTF-16 file can hold the name of UTF-8 bytes name: it reads
// back as the same bytes.
bool Utf16Holds(std::string_view name) {
  if (IsAscii(name)) return true;
  std::string odd;
  return Utf16ToUtf8(Utf8ToUtf16(name, false), false, &odd) == name;
}

// Appends the line of rec naming it by line_name, with its CR LF: the
// written name, one blank, the description stripped of blanks and tabs,
// the program information; then its continuation lines. Appends nothing
// and returns false when the stripped description is empty and there are
// no continuation lines, or the name cannot be written. Line ends inside
// the texts are written as blanks.
bool AppendLineNamed(const FileRecord& rec, std::string_view line_name, std::string* out) {
  std::string_view desc = Stripped(rec.GetDesc());
  if (desc.empty() && rec.GetContinuation().empty()) return false;
  std::string name = WrittenName(line_name);
  if (name.empty()) return false;
  out->append(name);
  if (!desc.empty() || !rec.GetProgInfo().empty()) {
    out->push_back(' ');
    AppendWithoutLineEnds(desc, out);
    AppendWithoutLineEnds(rec.GetProgInfo(), out);
  }
  out->append("\r\n");
  AppendContinuation(rec.GetContinuation(), out);
  return true;
}

// The names lines written for the first time give their entries: the name
// in the file's encoding when that can hold it, so that other programs
// show it as the file's other texts; else the bytes stored on disk. The
// bytes on disk are kept too when the encoded name is the name of an
// entry of the directory or the list (byte for byte or with A-Z folded),
// since that entry would take the line when it is read back.
class FirstTimeNames {
 public:
  FirstTimeNames(const FileList& list, const EntryExists& entry_exists)
      : list_(list), entry_exists_(entry_exists) {}

  std::string NameOf(const FileRecord& rec) {
    std::string name = rec.FullName();
    if (IsAscii(name)) return name;
    const CodePage& page = *list_.DescFile().code_page;
    std::optional<std::string> encoded =
        EncodeText(DecodeName(name, page), list_.DescFile().encoding, page);
    if (!encoded || *encoded == name || Taken(*encoded)) return name;
    return *encoded;
  }

 private:
  bool Taken(const std::string& name) {
    if (entry_exists_ && entry_exists_(name)) return true;
    if (!listed_) {
      listed_ = true;
      for (int i = 0; i < list_.Count(); ++i) list_names_.insert(LowerCopy(list_.At(i)->FullName()));
    }
    return list_names_.count(LowerCopy(name)) != 0;
  }

  const FileList& list_;
  const EntryExists& entry_exists_;
  bool listed_ = false;
  std::unordered_set<std::string> list_names_;
};

// The lines of the description file for list, in UTF-8 for a UTF-16 file
// (see WriteDescriptionText). Lines written for the first time name their
// entries in the file's encoding when encode_names, and *encoded_names
// tells whether some name then differs from its bytes on disk.
std::string WriteLines(const FileList& list, const EntryExists& entry_exists,
                       std::vector<std::string>* unwritable, bool encode_names,
                       bool* encoded_names) {
  const DescriptionFile& file = list.DescFile();
  std::string out;
  if (file.has_bom) out = kUtf8Bom;
  AppendLines(file.LeadingLines(), &out);
  size_t lines = file.LeadingLines().empty() ? 0 : 1;
  FirstTimeNames first_time(list, entry_exists);
  *encoded_names = false;
  const bool utf16 = file.form != FileForm::kBytes;
  for (int i = 0; i < list.Count(); ++i) {
    const FileRecord& rec = *list.At(i);
    std::string name;
    if (rec.LineRead() || !rec.GetLineName().empty() || !encode_names) {
      name = rec.GetLineName().empty() ? rec.FullName() : std::string(rec.GetLineName());
    } else {
      name = first_time.NameOf(rec);
      if (name != rec.FullName()) *encoded_names = true;
    }
    // A UTF-16 file holds characters: a name whose bytes are no characters
    // would come back as other bytes, the name of another entry or none.
    const bool written = (!utf16 || Utf16Holds(name)) && AppendLineNamed(rec, name, &out);
    if (written) {
      ++lines;
    } else if (unwritable != nullptr &&
               (!Stripped(rec.GetDesc()).empty() || !rec.GetContinuation().empty())) {
      unwritable->push_back(rec.FullName());
    }
  }
  // The lines that describe no entry of the list, byte for byte, while
  // the entry they name exists.
  for (const DescriptionLine& line : file.Lines()) {
    if (!file.Unlisted(line) || !entry_exists(line.name)) continue;
    out.append(line.text);
    out.append("\r\n");
    AppendLines(line.More(), &out);
    ++lines;
  }
  if (lines == 0) return std::string();
  // A first line that itself begins with the mark's bytes would lose them
  // on reading; a mark in front keeps them.
  if (!file.has_bom && std::string_view(out).substr(0, 3) == kUtf8Bom)
    out.insert(0, kUtf8Bom);
  // A file that is UTF-8 only by the setting takes the mark other programs
  // recognise it by, once it holds more than ASCII.
  else if (!file.has_bom && file.encoding == TextEncoding::kUtf8 &&
           file.encoding_basis == EncodingBasis::kDefault && !IsAscii(out))
    out.insert(0, kUtf8Bom);
  return out;
}

}  // namespace

std::string WriteDescriptionText(const FileList& list,
                                 const EntryExists& entry_exists,
                                 std::vector<std::string>* unwritable) {
  const DescriptionFile& file = list.DescFile();
  bool encoded_names = false;
  const size_t unwritable_before = unwritable != nullptr ? unwritable->size() : 0;
  std::string out = WriteLines(list, entry_exists, unwritable, true, &encoded_names);
  // A name in the file's encoding is found again only when the file reads
  // back in that encoding and code page; the texts decide those, and an
  // edit may have changed what they decide.
  if (encoded_names && file.form == FileForm::kBytes && !ReadsAsList(out, list)) {
    if (unwritable != nullptr) unwritable->resize(unwritable_before);
    out = WriteLines(list, entry_exists, unwritable, false, &encoded_names);
  }
  if (out.empty() || file.form == FileForm::kBytes) return out;
  return std::string(FileFormMark(file.form)) +
         Utf8ToUtf16(out, file.form == FileForm::kUtf16Be) + file.odd_byte;
}

const std::vector<std::string>& DirectoryEntryNames::Names() {
  if (!loaded_) {
    // Names only: an entry whose status cannot be read (a link that points
    // nowhere) still exists.
    listed_ = fs_->ListNames(dir_, &names_) == kDosOk;
    if (!listed_) names_.clear();
    loaded_ = true;
  }
  return names_;
}

bool DirectoryEntryNames::Exists(std::string_view name) {
  Names();
  if (!listed_) return true;
  if (lower_names_.empty())
    for (const std::string& n : names_) lower_names_.insert(LowerCopy(n));
  return lower_names_.count(LowerCopy(name)) != 0;
}

}  // namespace kestra
