// The search: which directories are visited and in which order, and what
// is written for each: its entries by pattern, its archives' members and
// its total. The directories themselves are read ahead (read_ahead.h).
#ifndef KESTRA_FINDER_WALK_H_
#define KESTRA_FINDER_WALK_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "finder/archives/archive_listing.h"
#include "finder/directory_reading.h"
#include "finder/finder_options.h"
#include "finder/read_ahead.h"
#include "library/settings/list_settings.h"

namespace kestra {

class DriveTable;
class FileSystem;
class Formats;
class Listing;
class Output;
class ReadAhead;

/// The message line for a directory that cannot be entered or read.
std::string UnreadableDirectoryMessage(const std::string& dir);

/// The message for a description file that cannot be read (or is larger
/// than a whole-file read takes), written to standard error; the
/// directory is then listed without descriptions.
std::string UnreadableFileMessage(const std::string& path);

/// The message line for an archive that cannot be opened or read; the
/// listing then goes on with the next archive.
std::string UnreadableArchiveMessage(const std::string& path);

/// Writes what the archive listing found in directory directory_text (as
/// headings show it; "/" for the root): the directory's heading before the
/// first listed member when nothing of the directory was listed yet, then
/// archive and member lines through the pager, each member counted with
/// its compressed size; format messages without a pager step; archives
/// that could not be read as messages naming them under the directory.
void WriteArchiveFindings(const ArchiveFindings& findings,
                          std::string_view directory_text, Listing* listing,
                          Output* out);

/// One run's walk over directories. Each directory is read once, into a
/// snapshot of its entries and description file, and every subdirectory
/// is opened relative to its parent, so a tree of any depth is walked.
/// Directories are read ahead on threads, while the lines come out in the
/// walk's order.
class Walker {
 public:
  /// The walk reads through fs and lists through listing and out; archive
  /// lines take their dates, times and sizes from formats. None is owned.
  /// detail says what is read of each entry (names and types only where
  /// the run shows and selects nothing else). read_ahead says on how many
  /// threads directories are read ahead, and from when (by default none:
  /// the walk reads every directory itself).
  Walker(FileSystem* fs, const FinderOptions& opts,
         const ListSettings& list_settings, Listing* listing, Output* out,
         const Formats* formats,
         ListingDetail detail = ListingDetail::kFullStatus,
         ReadAheadSetting read_ahead = ReadAheadSetting());
  ~Walker();

  Walker(const Walker&) = delete;
  Walker& operator=(const Walker&) = delete;

  /// Allocates the archive read buffers when any archive kind is searched;
  /// false when the memory cannot be had. The walk lists no archive
  /// without them.
  bool AllocateArchiveBuffer();

  /// Archives' members come from source rather than from the archive
  /// files (a search of the catalog).
  void ReadMembersFrom(ArchiveMemberSource* source) {
    plan_.archive_options.members = source;
  }
  /// Archives' FILE_ID.DIZ bytes come from source rather than from the
  /// archive files.
  void ReadDizFrom(ArchiveDizSource* source) { plan_.archive_options.diz = source; }

  /// The whole search: the start directory, or with AllDrives or
  /// FixedDrives the drives of the table in letter order (all of them, or
  /// the fixed ones), each from its root.
  void Search(const DriveTable& drives);

  /// Lists directory path (absolute, with or without a trailing "/") and
  /// every directory below it on the same file system. A directory that
  /// cannot be opened or read is reported in one line and skipped.
  void ScanDirectory(const std::string& path);

 private:
  /// Writes the lines of one directory read, path as the walk names it
  /// with a "/" at its end.
  void Write(DirectoryReading* reading, const std::string& path);

  FileSystem* fs_;
  const FinderOptions& opts_;
  Listing* listing_;
  Output* out_;
  ReadingPlan plan_;
  std::unique_ptr<ReadAhead> read_ahead_;
  bool archive_buffers_ = false;
  // The path of the directory being written, with its "/" at the end, and
  // where the path of each directory above it ends in it.
  std::string path_;
  std::vector<size_t> path_ends_;
};

/// Tells whether a run can walk with names and types alone: a bare listing
/// without attribute filter, or a description search, sorted by name or
/// extension. The entries a description search lists get their status
/// read one by one.
bool NeedsOnlyNames(const FinderOptions& opts, const ListSettings& settings);

}  // namespace kestra

#endif  // KESTRA_FINDER_WALK_H_
