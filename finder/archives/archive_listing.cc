#include "finder/archives/archive_listing.h"

#include <memory>
#include <vector>

#include "finder/archives/arj_reader.h"
#include "finder/archives/lzh_reader.h"
#include "finder/archives/zip_reader.h"
#include "library/platform/find.h"
#include "library/platform/wildcard.h"

namespace kestra {

namespace {

/// Matches each member a reader hands over against the patterns and
/// writes the lines of those that are listed.
class MemberLister : public ArchiveVisitor {
 public:
  MemberLister(ArchiveKind kind, const FindRecord& archive,
               const std::string& directory_text,
               const ArchiveListOptions& options, ArchiveListingSink* sink)
      : kind_(kind),
        archive_(archive),
        directory_text_(directory_text),
        options_(options),
        sink_(sink) {
    forms_.reserve(options.Patterns.size());
    for (const std::string& pattern : options.Patterns) {
      forms_.push_back(MakePatternForm(pattern, true));
    }
  }

  void Member(const ArchiveMember& member) override {
    const ShortMemberName name = MakeShortName(member.Name());
    const PatternForm form = MakePatternForm(name.view(), false);
    for (const PatternForm& pattern : forms_) {
      if (FormsMatch(pattern, form) &&
          PassesFilter(kind_, options_.Filter, member.Attr)) {
        ShowArchiveMember(member, name);
      }
    }
  }

  void Message(std::string_view line) override {
    sink_->MessageLine(std::string(line));
  }

 private:
  void ShowArchiveMember(const ArchiveMember& member,
                         const ShortMemberName& name) {
    if (options_.BareListing) return;
    if (sink_->DirEntryCount() == 0) {
      sink_->ListingLine("");
      sink_->ListingLine(directory_text_);
    }
    // One flag per archive: two archives whose names differ only by case
    // each get their line.
    if (!archive_line_shown_) {
      archive_line_shown_ = true;
      sink_->ListingLine(
          ArchiveLine(kind_, archive_, *options_.formats, options_.Widths));
    }
    sink_->ListingLine(MemberLine(name.view(), member.Size, member.Time,
                                  *options_.formats, options_.Widths));
    sink_->CountMember(member.CompressedSize);
  }

  ArchiveKind kind_;
  const FindRecord& archive_;
  const std::string& directory_text_;
  const ArchiveListOptions& options_;
  ArchiveListingSink* sink_;
  std::vector<PatternForm> forms_;
  bool archive_line_shown_ = false;
};

struct KindSearch {
  ArchiveKind kind;
  bool ArchiveListOptions::*enabled;
  const char* mask;
};

constexpr KindSearch kKinds[] = {
    {ArchiveKind::kLzh, &ArchiveListOptions::SearchLzh, "????????.LZH"},
    {ArchiveKind::kZip, &ArchiveListOptions::SearchZip, "????????.ZIP"},
    {ArchiveKind::kArj, &ArchiveListOptions::SearchArj, "????????.ARJ"},
};

}  // namespace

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
  }
}

void ListArchive(ArchiveKind kind, ArchiveSource* source,
                 const FindRecord& archive, const std::string& directory_text,
                 const ArchiveListOptions& options, BlockReader* buffer,
                 ArchiveListingSink* sink) {
  MemberLister lister(kind, archive, directory_text, options, sink);
  ReadArchiveMembers(kind, source, buffer, &lister);
}

void ListArchives(Directory* dir, const std::vector<FindRecord>& entries,
                  const std::string& directory_text,
                  const ArchiveListOptions& options, BlockReader* buffer,
                  ArchiveListingSink* sink) {
  // The one listing of the directory serves every kind: each takes the
  // plain files whose names match its mask, in directory order, as a
  // directory search with the archive mask would hand them over.
  for (const KindSearch& k : kKinds) {
    if (!(options.*k.enabled)) continue;
    for (const FindRecord& found : entries) {
      if (buffer->Stopped()) return;
      if (!AttributesMatchMask(found.Attr, kMaskArchives) ||
          !MatchesPattern(k.mask, found.Name))
        continue;
      std::unique_ptr<RandomAccessFile> source;
      if (const int open = dir->OpenRandomAccess(found.Name, &source);
          open != kDosOk) {
        sink->ArchiveFailed(found.Name, open);
        continue;
      }
      ListArchive(k.kind, source.get(), found, directory_text, options, buffer,
                  sink);
      if (buffer->Failed()) sink->ArchiveFailed(found.Name, kDosGeneralFailure);
      if (const int closed = source->Close(); closed != kDosOk) {
        sink->ArchiveFailed(found.Name, closed);
      }
    }
  }
}

}  // namespace kestra
