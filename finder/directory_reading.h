// What the walk reads of one directory before any of its lines is written:
// the directory opened, its snapshot, each pattern's file list with the
// entries to list, what its archives hold and the subdirectories to visit
// next. Reading touches no output and no counter, so it runs on any
// thread, ahead of the lines.
#ifndef KESTRA_FINDER_DIRECTORY_READING_H_
#define KESTRA_FINDER_DIRECTORY_READING_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "finder/archives/archive_listing.h"
#include "finder/archives/block_reader.h"
#include "finder/directory_snapshot.h"
#include "finder/finder_options.h"
#include "finder/walked_archives.h"
#include "library/descriptions/file_list.h"
#include "library/settings/list_settings.h"
#include "library/platform/directory.h"
#include "library/text/text_search.h"

namespace kestra {

class FileSystem;

/// What every directory of a run is read for, fixed at start-up and shared
/// read-only by every thread that reads.
struct ReadingPlan {
  FileSystem* fs = nullptr;
  const FinderOptions* opts = nullptr;
  ListSettings list_settings;
  SnapshotNeeds needs;
  /// The wanted attribute byte without the directory and volume bits.
  uint8_t wanted = 0;
  /// The search text's characters, when it is compared by characters.
  std::optional<TextNeedle> needle;
  /// No line shows an entry's status (the bare listing).
  bool bare = false;
  /// What the archive listing needs of the run.
  ArchiveListOptions archive_options;
  /// Archives without a description of their own take the text of their
  /// FILE_ID.DIZ, for the lines and the description search.
  bool TakeDiz = false;
  /// Archives are read ahead only while they find at most this many
  /// things; a directory whose archives find more is listed when written.
  size_t archive_limit = 1024;
};

/// The entries of one pattern to list, in list order.
struct PatternSelection {
  /// Null when memory ran out while it was built. The patterns of one
  /// directory may share one list.
  std::shared_ptr<FileList> list;
  std::vector<int> selected;  ///< indices into list
};

/// One directory as read ahead of its lines.
struct DirectoryReading {
  /// kDosOk when the directory could be opened; kDosPathNotFound when it
  /// is passed over in silence (a link, gone meanwhile, or a directory
  /// already on the way down); another code when it is reported as
  /// unreadable.
  int OpenCode = kDosOk;
  /// It lies on another file system than the walk's start: passed over.
  bool OtherFileSystem = false;
  /// The directory, held open while its lines and subdirectories need it.
  std::shared_ptr<Directory> dir;
  DirectorySnapshot snapshot;
  /// One for each pattern; the patterns after one whose memory ran out
  /// have no list either.
  std::vector<PatternSelection> patterns;
  /// The archives were read: archives holds all they found. Otherwise they
  /// are listed when the directory is written.
  bool ArchivesRead = false;
  ArchiveFindings archives;
  /// The walks of archives' headers made for their FILE_ID.DIZ, kept for
  /// the listing of the archives when it is made when the directory is
  /// written (archives not read); null when there are none.
  std::unique_ptr<WalkedArchives> walked;
  /// The subdirectories to visit, in order.
  std::vector<std::string> subdirectories;
  /// File lists and selections an earlier reading left, emptied: the
  /// reading fills them rather than making new ones.
  std::vector<PatternSelection> spare_patterns;

  /// The code page of the directory's names that are not UTF-8: the one
  /// its description file was read in; null when no list was made.
  const CodePage* NamePage() const {
    return !patterns.empty() && patterns[0].list ? patterns[0].list->DescFile().code_page
                                                 : nullptr;
  }
};

/// Empties a reading the walk is done with, so that it can hold the
/// reading of another directory: its directory is let go and its records
/// freed, but its entry list, file lists, selections and names keep their
/// room (unless one grew large), which the next reading fills without
/// allocating it anew.
void EmptyForReuse(DirectoryReading* reading);

/// Reads directories for one thread: the plan is shared, the archive read
/// buffer is its own.
class DirectoryReader {
 public:
  explicit DirectoryReader(const ReadingPlan* plan) : plan_(plan) {}

  /// Allocates the archive read buffer when any archive kind is searched;
  /// false when the memory cannot be had.
  bool AllocateArchiveBuffer();

  /// Opens subdirectory name of the directory reached from base through
  /// the subdirectories via (usually none: name is a subdirectory of base)
  /// into reading->dir; device is the walk's file system. False, with
  /// reading->OpenCode or OtherFileSystem telling why, when it is not to
  /// be read.
  bool Open(Directory* base, const std::vector<const std::string*>& via,
            const std::string& name, uint64_t device, DirectoryReading* reading);

  /// Reads the directory open in reading->dir. With read_archives the
  /// archives are read as well, up to the plan's limit, their starts asked
  /// for all at once first (see PrefetchArchives).
  void ReadOpened(bool read_archives, DirectoryReading* reading);

  /// The archive read buffer; null when no archive kind is searched.
  BlockReader* archive_reader() { return archive_reader_.get(); }

 private:
  /// The buffer FILE_ID.DIZ files are read through: the archive read
  /// buffer, or one of its own when no archive kind is searched.
  BlockReader* DizReader();

  const ReadingPlan* plan_;
  std::unique_ptr<BlockReader> archive_reader_;
  std::unique_ptr<BlockReader> diz_reader_;
};

/// Tells whether a record is to be listed: by its description when a
/// description text is searched for (a substring, case kept, of the
/// description or of one of its continuation lines), else by its
/// whole attribute byte when the attribute filter is on, else always.
/// wanted is the wanted attribute byte without the directory and volume
/// bits. With needle (the search text's characters) the description is
/// decoded by desc_encoding (desc_page for kCp437) and searched for those
/// characters; without it the search is byte for byte.
bool SelectEntry(const FileRecord& rec, const FinderOptions& opts,
                 uint8_t wanted, const TextNeedle* needle = nullptr,
                 TextEncoding desc_encoding = TextEncoding::kCp437,
                 const CodePage& desc_page = CodePage::Cp437());

}  // namespace kestra

#endif  // KESTRA_FINDER_DIRECTORY_READING_H_
