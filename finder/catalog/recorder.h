// Recording a tree into the catalog: every directory the walk would enter,
// read as the walk reads it (entries with their status, description file,
// archives' members, and how opening or reading failed), replacing what
// the catalog held under the tree, in one transaction.
#ifndef KESTRA_FINDER_CATALOG_RECORDER_H_
#define KESTRA_FINDER_CATALOG_RECORDER_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "finder/archives/archive_listing.h"
#include "finder/archives/archive_member.h"
#include "finder/archives/block_reader.h"
#include "finder/catalog/catalog_store.h"
#include "finder/catalog/directory_index.h"
#include "finder/finder_options.h"

namespace kestra {

class Directory;
class FileSystem;

/// What a recording recorded.
struct RecordingCounts {
  int64_t directories = 0;
  int64_t files = 0;  ///< entries that are not directories
  int64_t members = 0;
  /// Description files and archives read again (the rest came from the
  /// catalog, unchanged since they were recorded).
  int64_t read = 0;
  int64_t reused = 0;
  /// The same for archives' FILE_ID.DIZ.
  int64_t diz_read = 0;
  int64_t diz_reused = 0;
};

/// How a recording ended.
enum class RecordResult {
  kRecorded,
  kUnreadable,    ///< the tree's top directory could not be opened
  kCatalogFault,  ///< the catalog failed: nothing was changed
};

/// Records trees into one catalog.
class Recorder {
 public:
  /// Reads through fs into store; the archive kinds searched in opts are
  /// recorded, with the archives inside them up to opts.NestedLimit.
  /// Neither is owned.
  Recorder(FileSystem* fs, CatalogStore* store, const FinderOptions& opts);

  /// Records the tree under root (absolute, with or without trailing
  /// "/"). Description files and archives whose stamp is the one recorded
  /// are taken from the catalog rather than read again.
  RecordResult Record(const std::string& root, RecordingCounts* counts);

  /// Drops what the catalog holds under root; the directories dropped go
  /// to *dropped.
  bool Drop(const std::string& root, int64_t* dropped);

  /// The trees recorded from now on lie on a fixed drive (by default
  /// they do not): "-k -x" searches those.
  void SetFixedDrive(bool fixed) { fixed_drive_ = fixed; }

 private:
  struct Level;
  // The DIZ row of archive file entry of dir, from old_id's when its
  // stamp is unchanged, else read.
  DizRow DizOf(Directory* dir, const FindRecord& entry, const std::optional<FileStamp>& stamp,
               RecordingCounts* counts);
  // The archive file name and the archives inside it as the old recording
  // of the directory holds them, when its stamp is stamp; false when it
  // is not recorded or changed.
  bool OldArchiveTree(const std::string& name, const FileStamp& stamp,
                      std::vector<RecordedArchive>* recorded) const;
  // Orders archives by path, keeping the last of those of one path.
  static void SortArchives(std::vector<RecordedArchive>* archives);
  // Writes the archives and DIZ rows of directory id that differ from
  // the old recording's, and deletes those gone.
  bool WriteDifferences(int64_t id);
  // Reads dir and writes what changed of its rows (all of them for a
  // directory not recorded before); fills level.
  bool RecordDirectory(std::unique_ptr<Directory> dir, int64_t tree,
                       std::optional<int64_t> parent, const std::string& name,
                       std::optional<int64_t> old_id, RecordingCounts* counts,
                       Level* level, GramPostings* postings);
  // Opens the last of levels again when it was let go; a DOS error code.
  static int ReopenLevel(std::vector<Level>* levels);

  FileSystem* fs_;
  CatalogStore* store_;
  /// The kinds recorded and how deep archives inside archives are read.
  ArchiveListOptions archive_options_;
  BlockReader buffer_;
  /// Whether archives' FILE_ID.DIZ bytes are recorded, and the buffer
  /// they are read through (sized as the search's own).
  bool take_diz_ = true;
  BlockReader diz_buffer_;
  bool fixed_drive_ = false;
  /// The index of the directory being recorded.
  DirectoryIndexer indexer_;
  /// What the old recording of the directory being recorded held of its
  /// archives and FILE_ID.DIZ files, ordered by name: read in one go.
  std::vector<RecordedArchive> old_archives_;
  std::vector<std::pair<std::string, DizRow>> old_dizzes_;
  /// What this recording found of them, ordered the same way.
  std::vector<RecordedArchive> archives_;
  std::vector<std::pair<std::string, DizRow>> dizzes_;
  /// The directories written in this recording's segment of the index.
  int64_t segment_directories_ = 0;
};

/// The path without trailing "/"s ("/" stays) and whether child lies
/// under (or is) parent, by whole components.
std::string TreePath(const std::string& path);
bool PathHolds(const std::string& parent, const std::string& child);

/// The components of child below parent (which holds it).
std::vector<std::string> ComponentsBelow(const std::string& parent,
                                         const std::string& child);

}  // namespace kestra

#endif  // KESTRA_FINDER_CATALOG_RECORDER_H_
