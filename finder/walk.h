// The search: which directories are visited and in which order, which
// entries of each are listed, and where the archives are handed over.
#ifndef KESTRA_FINDER_WALK_H_
#define KESTRA_FINDER_WALK_H_

#include <cstdint>
#include <optional>
#include <memory>
#include <string>

#include "finder/archives/archive_listing.h"
#include "finder/directory_snapshot.h"
#include "finder/finder_options.h"
#include "library/list_settings.h"
#include "library/text/text_search.h"

namespace kestra {

class Directory;
class DriveTable;
class FileSystem;
class Formats;
class Listing;
class Output;
struct FileRecord;

/// The message line for a directory that cannot be entered or read.
std::string UnreadableDirectoryMessage(const std::string& dir);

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
                          const std::string& directory_text, Listing* listing,
                          Output* out);

/// Tells whether a record is to be listed: by its description when a
/// description text is searched for (a substring, case kept, of the
/// description or of one of its continuation lines), else by its
/// whole attribute byte when the attribute filter is on, else always.
/// wanted is the wanted attribute byte without the directory and volume
/// bits. With needle (the search text's characters) the description is
/// decoded by desc_encoding and searched for those characters; without it
/// the search is byte for byte.
bool SelectEntry(const FileRecord& rec, const FinderOptions& opts,
                 uint8_t wanted, const TextNeedle* needle = nullptr,
                 TextEncoding desc_encoding = TextEncoding::kCp437);

/// One run's walk over directories. Each directory is read once, into a
/// snapshot of its entries and description file, and every subdirectory
/// is opened relative to its parent, so a tree of any depth is walked.
class Walker {
 public:
  /// The walk reads through fs and lists through listing and out; archive
  /// lines take their dates, times and sizes from formats. None is owned.
  /// detail says what is read of each entry (names and types only where
  /// the run shows and selects nothing else).
  Walker(FileSystem* fs, const FinderOptions& opts,
         const ListSettings& list_settings, Listing* listing, Output* out,
         const Formats* formats,
         ListingDetail detail = ListingDetail::kFullStatus);
  ~Walker();

  /// Allocates the archive read buffer when any archive kind is searched;
  /// false when the memory cannot be had. The walk lists no archive
  /// without it.
  bool AllocateArchiveBuffer();

  /// The whole search: the start directory, or with AllDrives or
  /// FixedDrives the drives of the table in letter order (all of them, or
  /// the fixed ones), each from its root.
  void Search(const DriveTable& drives);

  /// Lists directory path (absolute, with or without a trailing "/") and
  /// every directory below it on the same file system. A directory that
  /// cannot be opened or read is reported in one line and skipped.
  void ScanDirectory(const std::string& path);

 private:
  /// Lists one directory; fills subdirectories with the names of the
  /// subdirectories to visit next, in order.
  void Visit(Directory* dir, const std::string& path,
             std::vector<std::string>* subdirectories);

  FileSystem* fs_;
  const FinderOptions& opts_;
  ListSettings list_settings_;
  Listing* listing_;
  Output* out_;
  // What the archive listing needs of the run, built once.
  ArchiveListOptions archive_options_;
  // The archive read buffer of the run.
  std::unique_ptr<BlockReader> reader_;
  uint8_t wanted_;
  // The search text's characters, when it is compared by characters.
  std::optional<TextNeedle> needle_;
  SnapshotNeeds needs_;
  DirectorySnapshot snapshot_;
};

/// Tells whether a run can walk with names and types alone: a bare listing
/// without attribute filter, or a description search, sorted by name or
/// extension. The entries a description search lists get their status
/// read one by one.
bool NeedsOnlyNames(const FinderOptions& opts, const ListSettings& settings);

}  // namespace kestra

#endif  // KESTRA_FINDER_WALK_H_
