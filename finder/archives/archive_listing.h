// Listing the members of a directory's archives: the entry point the
// finder's walk calls once per directory.
//
// Use:
//
//   BlockReader buffer;                  // once for the run
//   ArchiveListOptions options;            // from the command line
//   options.Patterns = {"*.doc"};          // lower case, as parsed
//   options.Filter = {desc_search.empty(), attr_filter, wanted};
//   options.BareListing = bare;
//   options.SearchLzh = options.SearchZip = options.SearchArj = true;
//   options.formats = &formats;
//   options.Widths = {date_width, time_width};
//   ...
//   // In each directory, after its own entries and before its total:
//   ListArchives(dir, entries, "/path/of/dir", options, &buffer, &sink);
//
// The sink receives every finished line and counts each listed member, so
// the finder keeps its counters, its pager and its output in one place.
#ifndef KESTRA_FINDER_ARCHIVES_ARCHIVE_LISTING_H_
#define KESTRA_FINDER_ARCHIVES_ARCHIVE_LISTING_H_

#include <cstdint>
#include <string>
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
  /// Which kinds are searched.
  bool SearchLzh = false;
  bool SearchZip = false;
  bool SearchArj = false;
  /// The date, time and number formatter; must be set.
  const Formats* formats = nullptr;
  /// The listing's date and time column widths.
  ArchiveColumns Widths;
};

/// Receives what the archive listing writes and counts.
class ArchiveListingSink {
 public:
  virtual ~ArchiveListingSink() = default;

  /// A heading, archive or member line. The finder writes it, followed by
  /// a pager step when paging is on.
  virtual void ListingLine(const std::string& line) = 0;

  /// A line of a reader's format message. The finder writes it without a
  /// pager step.
  virtual void MessageLine(const std::string& line) = 0;

  /// The entries listed so far in the directory (its DirEntryCount); 0
  /// means the directory's heading has not been written yet.
  virtual uint64_t DirEntryCount() const = 0;

  /// Counts one listed member: 1 more entry in the directory and the run,
  /// and its compressed size added to both byte totals.
  virtual void CountMember(uint64_t compressed_size) = 0;

  /// An archive could not be opened or read (code is a DOS error code).
  /// The listing goes on with the next archive when this returns.
  virtual void ArchiveFailed(const std::string& path, int code) = 0;
};

/// Lists the matching members of every archive of directory dir, whose
/// entries (in directory order, with their status) are given: first the
/// LZH, then the ZIP, then the ARJ archives (each kind only when searched),
/// each kind's archives in directory order, found as ordinary files (no
/// hidden, system or directory entries) whose names end in .lzh, .zip or
/// .arj in any case. directory_text is the directory as headings show it
/// (no trailing "/"; "/" for the root). Every archive gets its archive
/// line before its first listed member.
void ListArchives(Directory* dir, const std::vector<FindRecord>& entries,
                  const std::string& directory_text,
                  const ArchiveListOptions& options, BlockReader* buffer,
                  ArchiveListingSink* sink);

/// Lists the matching members of one archive of kind read from source,
/// archive being its directory entry. What ListArchives does for each
/// archive it finds.
void ListArchive(ArchiveKind kind, ArchiveSource* source,
                 const FindRecord& archive, const std::string& directory_text,
                 const ArchiveListOptions& options, BlockReader* buffer,
                 ArchiveListingSink* sink);

/// Runs the reader of kind over source.
void ReadArchiveMembers(ArchiveKind kind, ArchiveSource* source,
                        BlockReader* buffer, ArchiveVisitor* visitor);

}  // namespace kestra

#endif  // KESTRA_FINDER_ARCHIVES_ARCHIVE_LISTING_H_
