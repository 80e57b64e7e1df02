#include "finder/archives/archive_listing.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "finder/archives/arc_reader.h"
#include "finder/archives/archive_range.h"
#include "finder/archives/arj_reader.h"
#include "finder/archives/iso_reader.h"
#include "finder/archives/libarchive_reader.h"
#include "finder/archives/lzh_reader.h"
#include "finder/archives/rar_reader.h"
#include "finder/archives/tar_reader.h"
#include "finder/archives/zip_reader.h"
#include "library/listing/formats.h"
#include "library/platform/find.h"

namespace kestra {

namespace {

/// A member whose name makes it an archive of a kind that is searched:
/// looked into once its archive's own members are listed.
struct NestedArchive {
  ArchiveKind kind;
  ArchiveMember member;
};

/// The archives inside one archive that are kept to be looked into; any
/// beyond are only members, so a hostile archive costs bounded memory.
constexpr size_t kMaxNestedPerArchive = 10000;

/// The deepest level looked into: the archive on disk is level 0.
constexpr int kDeepestNestedLevel = 3;

/// What looking into an archive inside an archive costs at least, however
/// small it is.
constexpr uint64_t kLeastNestedCost = 512;

/// What looking into archives inside archives may cost beyond four times
/// the length of the archive on disk and the unpacking limit.
constexpr uint64_t kNestedSlack = uint64_t{1} << 20;

/// Matches each member a reader hands over against the patterns and
/// writes the lines of those that are listed; keeps the members that are
/// archives to be looked into (when nested is given).
class MemberLister : public ArchiveVisitor {
 public:
  using LineMaker = std::function<std::string()>;

  MemberLister(ArchiveKind kind, LineMaker archive_line,
               const ArchiveListOptions& options, ArchiveFindings* findings,
               std::vector<NestedArchive>* nested)
      : kind_(kind),
        archive_line_(std::move(archive_line)),
        options_(options),
        findings_(findings),
        nested_(nested),
        stamps_(options.formats) {
    forms_.reserve(options.Patterns.size());
    for (const std::string& pattern : options.Patterns) {
      forms_.push_back(
          MakePatternForm(PatternChars(pattern, options.Names, *options.NamePage), true));
    }
  }

  void Member(const ArchiveMember& member) override {
    const ShortMemberName name = MakeShortName(member, options_.Names, *options_.NamePage);
    const PatternForm form = MakePatternForm(name.view(), false);
    for (const PatternForm& pattern : forms_) {
      if (FormsMatch(pattern, form) &&
          PassesFilter(kind_, options_.Filter, member.Attr)) {
        ShowArchiveMember(member, name);
      }
    }
    if (nested_ != nullptr && nested_->size() < kMaxNestedPerArchive &&
        !member.NameCut) {
      const std::optional<ArchiveKind> inner = ArchiveKindOfName(member.Name());
      if (inner && KindSearched(options_, *inner))
        nested_->push_back({*inner, member});
    }
  }

  void Message(std::string_view line) override {
    ArchiveFinding message;
    message.line = line;
    findings_->Add(std::move(message));
  }

 private:
  void ShowArchiveMember(const ArchiveMember& member,
                         const ShortMemberName& name) {
    if (options_.BareListing) return;
    ArchiveFinding listed;
    listed.kind = ArchiveFinding::Kind::kMember;
    // One flag per archive: two archives whose names differ only by case
    // each get their line.
    if (!archive_line_shown_) {
      archive_line_shown_ = true;
      listed.archive_line = archive_line_();
    }
    listed.line = MemberLine(name.view(), member.Size, member.Time,
                             *options_.formats, options_.Widths, options_.Names,
                             &stamps_);
    listed.compressed_size =
        KeepsCompressedSize(kind_) ? member.CompressedSize : member.Size;
    findings_->Add(std::move(listed));
  }

  ArchiveKind kind_;
  LineMaker archive_line_;
  const ArchiveListOptions& options_;
  ArchiveFindings* findings_;
  std::vector<NestedArchive>* nested_;
  std::vector<PatternForm> forms_;
  bool archive_line_shown_ = false;
  DateTimeTexts stamps_;  ///< the members' date and time texts, made once a stamp
};

/// The kinds in listing order, each with the option that switches it on.
struct KindSearch {
  bool ArchiveListOptions::*enabled;
  ArchiveKind kind;
  /// A second kind listed with the first, in directory order.
  std::optional<ArchiveKind> also;
};

const KindSearch kKinds[] = {
    {&ArchiveListOptions::SearchLzh, ArchiveKind::kLzh, std::nullopt},
    {&ArchiveListOptions::SearchZip, ArchiveKind::kZip, std::nullopt},
    {&ArchiveListOptions::SearchArj, ArchiveKind::kArj, std::nullopt},
    {&ArchiveListOptions::SearchRar, ArchiveKind::kRar, std::nullopt},
    {&ArchiveListOptions::SearchSevenZip, ArchiveKind::kSevenZip, std::nullopt},
    {&ArchiveListOptions::SearchCabinet, ArchiveKind::kCabinet, std::nullopt},
    {&ArchiveListOptions::SearchArc, ArchiveKind::kArc, std::nullopt},
    {&ArchiveListOptions::SearchTar, ArchiveKind::kTar, ArchiveKind::kCompressedTar},
    {&ArchiveListOptions::SearchIso, ArchiveKind::kIso, std::nullopt},
};

/// Up to four characters as one number, A-Z lowered; 0 for a text longer
/// than four.
constexpr uint32_t LoweredWord(std::string_view text) {
  if (text.size() > 4) return 0;
  uint32_t word = 0;
  for (char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    word = word << 8 | (b >= 'A' && b <= 'Z' ? b + 32 : b);
  }
  return word;
}

/// The kind an extension (its LoweredWord) names, and whether only as
/// ".tar.EXT"; a switch, as this runs once per member listed.
std::optional<ArchiveKind> KindOfExtension(uint32_t extension, bool* after_tar) {
  *after_tar = false;
  switch (extension) {
    case LoweredWord("lzh"):
    case LoweredWord("lha"):
      return ArchiveKind::kLzh;
    case LoweredWord("zip"):
      return ArchiveKind::kZip;
    case LoweredWord("arj"):
      return ArchiveKind::kArj;
    case LoweredWord("rar"):
      return ArchiveKind::kRar;
    case LoweredWord("7z"):
      return ArchiveKind::kSevenZip;
    case LoweredWord("cab"):
      return ArchiveKind::kCabinet;
    case LoweredWord("arc"):
    case LoweredWord("pak"):
      return ArchiveKind::kArc;
    case LoweredWord("tar"):
      return ArchiveKind::kTar;
    case LoweredWord("iso"):
      return ArchiveKind::kIso;
    case LoweredWord("tgz"):
    case LoweredWord("tbz"):
    case LoweredWord("tbz2"):
    case LoweredWord("txz"):
    case LoweredWord("tzst"):
      return ArchiveKind::kCompressedTar;
    case LoweredWord("gz"):
    case LoweredWord("bz2"):
    case LoweredWord("xz"):
    case LoweredWord("zst"):
      *after_tar = true;
      return ArchiveKind::kCompressedTar;
    default:
      return std::nullopt;
  }
}

void AddUnreadable(const std::string& name, ArchiveFindings* findings) {
  ArchiveFinding failed;
  failed.kind = ArchiveFinding::Kind::kUnreadable;
  failed.line = name;
  findings->Add(std::move(failed));
}

}  // namespace

bool EndsInExtension(std::string_view name, std::string_view extension) {
  if (name.size() < extension.size()) return false;
  name.remove_prefix(name.size() - extension.size());
  for (size_t i = 0; i < extension.size(); ++i) {
    const char c = name[i];
    if ((c >= 'A' && c <= 'Z' ? char(c + 32) : c) != extension[i]) return false;
  }
  return true;
}

std::optional<ArchiveKind> ArchiveKindOfName(std::string_view name) {
  // The extension is the one to four characters after the last dot.
  const size_t size = name.size();
  size_t dot = size;
  for (size_t back = 1; back <= 5 && back <= size; ++back) {
    if (name[size - back] == '.') {
      dot = size - back;
      break;
    }
  }
  if (dot == size || dot + 1 == size) return std::nullopt;
  bool after_tar = false;
  const std::optional<ArchiveKind> kind =
      KindOfExtension(LoweredWord(name.substr(dot + 1)), &after_tar);
  if (kind && after_tar &&
      (dot < 4 || LoweredWord(name.substr(dot - 4, 4)) != LoweredWord(".tar")))
    return std::nullopt;
  return kind;
}

bool HasArchiveExtension(std::string_view name) {
  return ArchiveKindOfName(name).has_value();
}

void ArchiveFindings::Add(ArchiveFinding finding) {
  if (items.size() >= limit_) {
    if (!drain_) {
      complete = false;
      return;
    }
    drain_(this);
    items.clear();
  }
  items.push_back(std::move(finding));
}

void ReadArchiveMembers(ArchiveKind kind, ArchiveSource* source,
                        BlockReader* buffer, ArchiveVisitor* visitor) {
  switch (kind) {
    case ArchiveKind::kLzh:
      ReadLzhMembers(source, buffer, visitor);
      break;
    case ArchiveKind::kZip:
      ReadZipMembers(source, buffer, visitor);
      break;
    case ArchiveKind::kArj:
      ReadArjMembers(source, buffer, visitor);
      break;
    case ArchiveKind::kRar:
      ReadRarMembers(source, buffer, visitor);
      break;
    case ArchiveKind::kArc:
      ReadArcMembers(source, buffer, visitor);
      break;
    case ArchiveKind::kTar:
      ReadTarMembers(source, buffer, visitor);
      break;
    case ArchiveKind::kIso:
      ReadIsoMembers(source, buffer, visitor);
      break;
    case ArchiveKind::kSevenZip:
    case ArchiveKind::kCabinet:
    case ArchiveKind::kCompressedTar:
      ReadLibarchiveMembers(kind, source, buffer, visitor);
      break;
  }
}

namespace {

/// What the archives inside an archive of length bytes may cost.
uint64_t NestedBudget(uint64_t length, const ArchiveListOptions& options) {
  const uint64_t extra = options.NestedLimit + kNestedSlack;
  return length > (UINT64_MAX - extra) / 4 ? UINT64_MAX : 4 * length + extra;
}

/// The path an archive inside the one at path is named by: path, "/",
/// the member's name with "/" for "\\".
std::string InnerArchivePath(const std::string& path, const ArchiveMember& member) {
  std::string inner_path = path + "/";
  for (char c : member.Name()) inner_path += c == '\\' ? '/' : c;
  return inner_path;
}

/// Lists one archive of kind read from source, at level (0 on disk), then
/// the archives inside it in member order, each after all the member lines
/// of the archive that holds it. path names the archive in the lines of
/// those inside it. Returns whether a read of the file failed.
///
/// Every archive looked into is charged its length (at least
/// kLeastNestedCost) against budget; one that the budget no longer covers
/// is only a member. So a hostile image whose many members each span the
/// whole image costs a few times its length, not its member count to the
/// third power.
bool ListArchiveAt(ArchiveKind kind, ArchiveSource* source,
                   MemberLister::LineMaker archive_line, const std::string& path,
                   int level, const ArchiveListOptions& options,
                   BlockReader* buffer, ArchiveFindings* findings,
                   const CodePage& page, uint64_t* budget,
                   Directory* recorded_in = nullptr) {
  std::vector<NestedArchive> nested;
  const bool nesting = options.NestedLimit > 0 && level < kDeepestNestedLevel;
  MemberLister lister(kind, std::move(archive_line), options, findings,
                      nesting ? &nested : nullptr);
  bool failed = false;
  if (recorded_in != nullptr) {
    // A recorded archive: what its reader handed over, from the catalog.
    const ArchiveReadOutcome outcome =
        options.members->Read(recorded_in, path, kind, &lister);
    failed = outcome == ArchiveReadOutcome::kUnopenable ||
             outcome == ArchiveReadOutcome::kReadFailed;
  } else {
    ReadArchiveMembers(kind, source, buffer, &lister);
    failed = buffer->Failed();
  }
  if (level == 0) {
    // The archives inside may cost four times the archive's length (its
    // first read told it; a recorded one's is its listed size), what
    // unpacking one of them may take and 1 MiB.
    const uint64_t length = source != nullptr ? source->Length() : *budget;
    *budget = NestedBudget(length, options);
  }
  for (const NestedArchive& inner : nested) {
    if (buffer->Stopped() || !findings->complete) break;
    const uint64_t cost = std::max(inner.member.Size, kLeastNestedCost);
    if (cost > *budget) continue;
    *budget -= cost;
    std::unique_ptr<ArchiveSource> inner_source;
    if (recorded_in == nullptr) {
      inner_source =
          OpenMemberAsArchive(kind, source, inner.member, options.NestedLimit, buffer);
      if (inner_source == nullptr) continue;
    }
    const std::string inner_path = InnerArchivePath(path, inner.member);
    const ArchiveMember& m = inner.member;
    MemberLister::LineMaker line = [&options, &page, &inner_path, &inner, &m] {
      return NestedArchiveLine(inner.kind, inner_path, m.Size, m.Time, m.Attr,
                               *options.formats, options.Widths, options.Names,
                               page);
    };
    failed |= ListArchiveAt(inner.kind, inner_source.get(), std::move(line),
                            inner_path, level + 1, options, buffer, findings, page,
                            budget, recorded_in);
  }
  return failed;
}

/// Collects the members of one archive that the listing would look into,
/// while handing every member on to the visitor of a recording.
class NestedCollector : public ArchiveVisitor {
 public:
  NestedCollector(ArchiveVisitor* to, const ArchiveListOptions& options,
                  std::vector<NestedArchive>* nested)
      : to_(to), options_(options), nested_(nested) {}

  void Member(const ArchiveMember& member) override {
    to_->Member(member);
    if (nested_ != nullptr && nested_->size() < kMaxNestedPerArchive &&
        !member.NameCut) {
      const std::optional<ArchiveKind> inner = ArchiveKindOfName(member.Name());
      if (inner && KindSearched(options_, *inner)) nested_->push_back({*inner, member});
    }
  }
  void Message(std::string_view line) override { to_->Message(line); }

 private:
  ArchiveVisitor* to_;
  const ArchiveListOptions& options_;
  std::vector<NestedArchive>* nested_;
};

/// Reads one archive and those inside it for a recording, as ListArchiveAt
/// lists them.
bool ReadArchiveTreeAt(ArchiveKind kind, ArchiveSource* source,
                       const std::string& path, int level,
                       const ArchiveListOptions& options, BlockReader* buffer,
                       ArchiveTreeSink* sink, uint64_t* budget) {
  std::vector<NestedArchive> nested;
  const bool nesting = options.NestedLimit > 0 && level < kDeepestNestedLevel;
  NestedCollector collector(sink->Begin(path), options, nesting ? &nested : nullptr);
  ReadArchiveMembers(kind, source, buffer, &collector);
  bool failed = buffer->Failed();
  sink->End(path, failed);
  if (level == 0) *budget = NestedBudget(source->Length(), options);
  for (const NestedArchive& inner : nested) {
    if (buffer->Stopped()) break;
    const uint64_t cost = std::max(inner.member.Size, kLeastNestedCost);
    if (cost > *budget) continue;
    *budget -= cost;
    std::unique_ptr<ArchiveSource> inner_source =
        OpenMemberAsArchive(kind, source, inner.member, options.NestedLimit, buffer);
    if (inner_source == nullptr) continue;
    failed |= ReadArchiveTreeAt(inner.kind, inner_source.get(),
                                InnerArchivePath(path, inner.member), level + 1,
                                options, buffer, sink, budget);
  }
  return failed;
}

}  // namespace

bool KindSearched(const ArchiveListOptions& options, ArchiveKind kind) {
  for (const KindSearch& k : kKinds) {
    if (k.kind == kind || k.also == kind) return options.*k.enabled;
  }
  return false;
}

std::optional<ArchiveKind> ListedArchiveKind(const FindRecord& entry,
                                             const ArchiveListOptions& options) {
  if (!AttributesMatchMask(entry.Attr, kMaskArchives)) return std::nullopt;
  const std::optional<ArchiveKind> kind = ArchiveKindOfName(entry.Name);
  if (!kind || !KindSearched(options, *kind)) return std::nullopt;
  return kind;
}

bool ListArchive(ArchiveKind kind, ArchiveSource* source,
                 const FindRecord& archive, const ArchiveListOptions& options,
                 BlockReader* buffer, ArchiveFindings* findings,
                 const CodePage* archive_page) {
  const CodePage& page = archive_page ? *archive_page : *options.NamePage;
  MemberLister::LineMaker line = [kind, &archive, &options, &page] {
    return ArchiveLine(kind, archive, *options.formats, options.Widths,
                       options.Names, page);
  };
  uint64_t budget = 0;  // set once the archive's length is known
  return ListArchiveAt(kind, source, std::move(line), archive.Name, 0, options,
                       buffer, findings, page, &budget);
}

ArchiveReadOutcome ReadArchiveTree(Directory* dir, const FindRecord& archive,
                                   ArchiveKind kind, const ArchiveListOptions& options,
                                   BlockReader* buffer, ArchiveTreeSink* sink) {
  // Opened as the listing opens it, without a status read.
  std::unique_ptr<RandomAccessFile> source;
  if (dir->OpenListedFile(archive.Name, archive.Size, &source) != kDosOk)
    return ArchiveReadOutcome::kUnopenable;
  uint64_t budget = 0;  // set once the archive's length is known
  const bool read_failed =
      ReadArchiveTreeAt(kind, source.get(), archive.Name, 0, options, buffer, sink, &budget);
  return source->Close() != kDosOk || read_failed ? ArchiveReadOutcome::kReadFailed
                                                  : ArchiveReadOutcome::kRead;
}

void ListArchives(Directory* dir, const std::vector<FindRecord>& entries,
                  const ArchiveListOptions& options, BlockReader* buffer,
                  ArchiveFindings* findings, const CodePage* archive_page,
                  ArchiveMemberSource* walked) {
  // Most directories hold no archive, which one look at each name tells.
  if (std::none_of(entries.begin(), entries.end(), [](const FindRecord& e) {
        return HasArchiveExtension(e.Name);
      }))
    return;
  // The one listing of the directory serves every kind: each takes the
  // plain files whose names give it, in directory order.
  std::vector<std::optional<ArchiveKind>> kinds;
  kinds.reserve(entries.size());
  for (const FindRecord& found : entries) kinds.push_back(ListedArchiveKind(found, options));
  for (const KindSearch& k : kKinds) {
    if (!(options.*k.enabled)) continue;
    for (size_t i = 0; i < entries.size(); ++i) {
      // Once findings were left out for the limit, the rest is read
      // again by whoever takes the findings: reading on is wasted.
      if (buffer->Stopped() || !findings->complete) return;
      if (!kinds[i] || (*kinds[i] != k.kind && kinds[i] != k.also)) continue;
      const FindRecord& found = entries[i];
      if (walked != nullptr) {
        // An archive walked already is listed from that walk; it holds no
        // archive to look into.
        const CodePage& page = archive_page ? *archive_page : *options.NamePage;
        MemberLister lister(
            *kinds[i],
            [&] {
              return ArchiveLine(*kinds[i], found, *options.formats, options.Widths,
                                 options.Names, page);
            },
            options, findings, nullptr);
        const ArchiveReadOutcome outcome =
            walked->Read(dir, found.Name, *kinds[i], &lister);
        if (outcome != ArchiveReadOutcome::kNotRecorded) {
          if (outcome != ArchiveReadOutcome::kRead) AddUnreadable(found.Name, findings);
          continue;
        }
      }
      if (options.members != nullptr) {
        const CodePage& page = archive_page ? *archive_page : *options.NamePage;
        MemberLister::LineMaker line = [&] {
          return ArchiveLine(*kinds[i], found, *options.formats, options.Widths,
                             options.Names, page);
        };
        // The archive's length, as the listing's first read of it tells it.
        uint64_t budget = uint64_t(found.Size);
        if (ListArchiveAt(*kinds[i], nullptr, std::move(line), found.Name, 0, options,
                          buffer, findings, page, &budget, dir))
          AddUnreadable(found.Name, findings);
        continue;
      }
      // The listing told that it is a file, and its size when it read its
      // status: it is opened without a status read.
      std::unique_ptr<RandomAccessFile> source;
      if (dir->OpenListedFile(found.Name, found.Size, &source) != kDosOk) {
        AddUnreadable(found.Name, findings);
        continue;
      }
      // A failed read followed by a failed close names the archive once.
      const bool read_failed = ListArchive(*kinds[i], source.get(), found,
                                           options, buffer, findings, archive_page);
      if (source->Close() != kDosOk || read_failed)
        AddUnreadable(found.Name, findings);
    }
  }
}

}  // namespace kestra
