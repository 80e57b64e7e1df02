// Listing the members of a directory's archives: the entry point the
// finder's walk calls once per directory.
//
// Use:
//
//   BlockReader reader;                    // one per thread, for the run
//   ArchiveListOptions options;            // built once from the command line
//   options.Patterns = {"*.doc"};          // lower case, as parsed
//   options.Filter = {desc_search.empty(), attr_filter, wanted};
//   options.BareListing = bare;
//   options.SearchLzh = options.SearchZip = options.SearchArj = true;
//   options.formats = &formats;
//   options.Widths = {date_width, time_width};
//   ...
//   // In each directory, after its own entries and before its total:
//   ArchiveFindings findings;
//   ListArchives(dir, entries, options, &reader, &findings);
//
// The findings hold every finished line in order; the walk writes them
// with the directory's heading and counts the members, so the listing
// itself touches no output and no counter and may run on any thread.
#ifndef KESTRA_FINDER_ARCHIVES_ARCHIVE_LISTING_H_
#define KESTRA_FINDER_ARCHIVES_ARCHIVE_LISTING_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "finder/archives/block_reader.h"
#include "finder/archives/archive_lines.h"
#include "finder/archives/archive_member.h"
#include "finder/archives/archive_source.h"
#include "finder/archives/member_match.h"
#include "library/platform/dos_types.h"
#include "library/platform/directory.h"

namespace kestra {

class Formats;

/// How one archive recorded in a catalog reaches the listing.
enum class ArchiveReadOutcome {
  kRead,         ///< the reader went through it (its messages included)
  kUnopenable,   ///< it could not be opened: nothing was handed over
  kReadFailed,   ///< reading or closing it failed after what was handed over
  kNotRecorded,  ///< the catalog holds nothing of it
};

/// Where the listing takes archives' members from when it does not read
/// the archive files: a catalog, which hands over what a reader handed
/// over when the tree was recorded.
class ArchiveMemberSource {
 public:
  virtual ~ArchiveMemberSource() = default;
  /// Hands the members and messages of the archive at path in dir to
  /// visitor, in the reader's order. path is a file's name, or for an
  /// archive inside another the path its lines name it by
  /// ("cd1.iso/games/doom19s.zip", as stored).
  virtual ArchiveReadOutcome Read(Directory* dir, const std::string& path,
                                  ArchiveKind kind, ArchiveVisitor* visitor) = 0;
};

/// Where the finder takes archives' FILE_ID.DIZ bytes from when it does
/// not read the archive files: a catalog, which hands over the bytes read
/// when the tree was recorded.
class ArchiveDizSource {
 public:
  virtual ~ArchiveDizSource() = default;
  /// The DIZ bytes of the archive file name in dir, as ReadArchiveDiz gave
  /// them; false when it had none or none was recorded.
  virtual bool Read(Directory* dir, const std::string& name, std::string* bytes) = 0;
};

/// Receives one archive file read whole, as the listing reads it: the
/// archive itself, then each archive inside it that the listing looks
/// into, in the listing's order.
class ArchiveTreeSink {
 public:
  virtual ~ArchiveTreeSink() = default;
  /// The visitor of the archive at path (named as ArchiveMemberSource
  /// names it), about to be read.
  virtual ArchiveVisitor* Begin(const std::string& path) = 0;
  /// The archive at path was read; failed tells whether a read failed.
  virtual void End(const std::string& path, bool failed) = 0;
};

/// What the archive listing needs of the run's options.
struct ArchiveListOptions {
  /// The search patterns, lower case, in command-line order.
  std::vector<std::string> Patterns;
  /// Description search and attribute filter.
  MemberFilter Filter;
  /// Bare listing: archives are still read (their messages still appear)
  /// but no heading, archive or member line is written and nothing is
  /// counted.
  bool BareListing = false;
  /// Which kinds are searched (SearchTar serves plain and compressed tar).
  bool SearchLzh = false;
  bool SearchZip = false;
  bool SearchArj = false;
  bool SearchRar = false;
  bool SearchSevenZip = false;
  bool SearchCabinet = false;
  bool SearchArc = false;
  bool SearchTar = false;
  bool SearchIso = false;
  /// Archives inside archives: a member whose name makes it an archive of
  /// a kind searched is looked into (levels 1 to 3 below the archive on
  /// disk), read in place when its data lies stored in the outer file,
  /// else unpacked into memory when its size is at most this many bytes.
  /// 0 looks into none.
  uint64_t NestedLimit = 0;
  /// The date, time and number formatter; must be set.
  const Formats* formats = nullptr;
  /// The listing's date and time column widths.
  ArchiveColumns Widths;
  /// Member names as bytes, or as characters (a UTF-8 locale).
  MemberNames Names = MemberNames::kBytes;
  /// The code page of names that are not UTF-8, as characters; never null.
  const CodePage* NamePage = &CodePage::Cp437();
  /// Where members come from; null: the archive files themselves.
  ArchiveMemberSource* members = nullptr;
  /// Where archives' FILE_ID.DIZ bytes come from; null: the archive files.
  ArchiveDizSource* diz = nullptr;
};

/// One thing the archive listing found, in the order it is written.
struct ArchiveFinding {
  enum class Kind {
    /// A line of a reader's format message: written without a pager step.
    kMessage,
    /// A listed member: the directory's heading when nothing of it was
    /// listed yet, archive_line when not empty, then line; counted with
    /// compressed_size.
    kMember,
    /// The archive named line could not be opened or read.
    kUnreadable,
  };
  Kind kind = Kind::kMessage;
  std::string line;
  /// kMember: the archive's line, written before its first listed member.
  std::string archive_line;
  uint64_t compressed_size = 0;
};

/// What the listing of a directory's archives found. The listing stops
/// adding once limit findings are held and then marks them incomplete, so
/// reading ahead costs bounded memory; with a drain, it hands the findings
/// over whenever limit are held and goes on.
class ArchiveFindings {
 public:
  /// Takes and empties the findings when they are full.
  using Drain = std::function<void(ArchiveFindings*)>;

  explicit ArchiveFindings(size_t limit = kNoLimit, Drain drain = nullptr)
      : limit_(limit), drain_(std::move(drain)) {}

  void Add(ArchiveFinding finding);
  /// The findings so far, in order.
  std::vector<ArchiveFinding> items;
  /// False once a finding was left out for the limit.
  bool complete = true;

  static constexpr size_t kNoLimit = static_cast<size_t>(-1);

 private:
  size_t limit_;
  Drain drain_;
};

/// Lists the matching members of every archive of directory dir, whose
/// entries (in directory order, with their status) are given: the LZH,
/// ZIP, ARJ, RAR, 7-Zip, Cabinet, ARC/PAK, tar (plain and compressed) and
/// ISO archives in that order (each kind only when searched), each kind's
/// archives in directory order, found as ordinary files (no hidden, system
/// or directory entries) whose names ArchiveKindOfName gives a kind. Every archive gets its archive line before its first
/// listed member; an archive that cannot be opened or read is named once.
/// archive_page is the code page of the directory's names that are not
/// UTF-8 (the one its description file was read in), shown in the archive
/// lines; without it options.NamePage serves. walked, when given, holds
/// archives of the directory whose headers were walked already: each it
/// hands over is listed from that walk (it must hold none that the
/// listing would look into), the others are read.
void ListArchives(Directory* dir, const std::vector<FindRecord>& entries,
                  const ArchiveListOptions& options, BlockReader* buffer,
                  ArchiveFindings* findings,
                  const CodePage* archive_page = nullptr,
                  ArchiveMemberSource* walked = nullptr);

/// Lists the matching members of one archive of kind read from source,
/// archive being its directory entry, then (options.NestedLimit) those of
/// the archives inside it, each after all the member lines of the archive
/// that holds it, named by their path (archive.Name, "/", the member's
/// name, ...). What ListArchives does for each archive it finds. Returns
/// whether a read of source failed.
bool ListArchive(ArchiveKind kind, ArchiveSource* source,
                 const FindRecord& archive, const ArchiveListOptions& options,
                 BlockReader* buffer, ArchiveFindings* findings,
                 const CodePage* archive_page = nullptr);

/// Reads archive, a file of kind in dir, and the archives inside it that
/// the listing with options would look into, handing each to sink. What
/// it gives back: whether it could be opened, and whether a read (or the
/// closing) failed.
ArchiveReadOutcome ReadArchiveTree(Directory* dir, const FindRecord& archive,
                                   ArchiveKind kind, const ArchiveListOptions& options,
                                   BlockReader* buffer, ArchiveTreeSink* sink);

/// Tells whether name ends in extension (given in lower case) in any
/// case.
bool EndsInExtension(std::string_view name, std::string_view extension);

/// The kind a file of this name is read as, by the end of its name in any
/// case: .lzh .lha, .zip, .arj, .rar, .7z, .cab, .arc .pak, .tar, .iso,
/// and compressed tar .tgz .tar.gz .tbz .tbz2 .tar.bz2 .txz .tar.xz .tzst
/// .tar.zst. Nothing for any other name.
std::optional<ArchiveKind> ArchiveKindOfName(std::string_view name);

/// Tells whether options search archives of kind.
bool KindSearched(const ArchiveListOptions& options, ArchiveKind kind);

/// The kind the listing under options reads entry as: a plain file whose
/// name gives a kind that options search. Nothing for any other entry, so
/// every part of the run opens the same files as archives.
std::optional<ArchiveKind> ListedArchiveKind(const FindRecord& entry,
                                             const ArchiveListOptions& options);

/// Tells whether ArchiveKindOfName gives name a kind: the files the
/// archive listing looks at.
bool HasArchiveExtension(std::string_view name);

/// Runs the reader of kind over source.
void ReadArchiveMembers(ArchiveKind kind, ArchiveSource* source,
                        BlockReader* buffer, ArchiveVisitor* visitor);

}  // namespace kestra

#endif  // KESTRA_FINDER_ARCHIVES_ARCHIVE_LISTING_H_
