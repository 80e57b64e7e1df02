// One directory as the walk reads it, once: its entries and its
// description file. The file lists of every pattern, the description
// lookup, the archive listing and the choice of subdirectories all take
// this one record.
#ifndef KESTRA_FINDER_DIRECTORY_SNAPSHOT_H_
#define KESTRA_FINDER_DIRECTORY_SNAPSHOT_H_

#include <string>
#include <string_view>
#include <vector>

#include "library/descriptions/description_file.h"
#include "library/platform/directory.h"
#include "library/platform/dos_types.h"

namespace kestra {

/// What a snapshot reads of each entry.
struct SnapshotNeeds {
  /// Every entry's status, or only names and types.
  ListingDetail Detail = ListingDetail::kFullStatus;
  /// Archives are listed: with names and types only, the snapshot tells
  /// whether any name may be one.
  bool Archives = false;
  /// With names and types only: the status of the archive files too
  /// (names ending in .lzh, .zip or .arj), whose archive lines show it.
  /// A bare listing shows no archive line and needs none.
  bool ArchiveStatus = false;
  /// The description texts. Without them (no line shows or selects by a
  /// description) the description file is read only when it is longer than
  /// the longest line read whole, for the warning about the line it cuts.
  bool Descriptions = true;
};

/// The entries of one directory and its description file.
struct DirectorySnapshot {
  /// kDosOk, or why the directory could not be listed (nothing else is
  /// read then).
  int Code = kDosOk;
  /// Every entry in directory order, "." and ".." first (except in "/").
  std::vector<FindRecord> Entries;
  /// Where the descriptions are read from: the description file, or the
  /// backup of a save cut short; no name when there is neither.
  DescriptionFileLocation DescFile;
  /// The file could be read; its bytes (none when they were not needed).
  bool DescRead = false;
  std::string DescBytes;
  /// False when the snapshot found no name that an archive may have (a
  /// name ending in .lzh, .zip or .arj): the archive listing has nothing
  /// to look at. True when it did, or did not look.
  bool MayHoldArchives = true;
};

/// Reads the entries of dir and its description file into snapshot.
void ReadDirectorySnapshot(Directory* dir, const SnapshotNeeds& needs,
                           DirectorySnapshot* snapshot);

}  // namespace kestra

#endif  // KESTRA_FINDER_DIRECTORY_SNAPSHOT_H_
