/*
 * Lists one directory into a snapshot and decides whether its description file's bytes are read.
 * ReadDirectorySnapshot resets every field, lists at the asked detail and, for names-and-types
 * listings whose archives matter, notes whether any file has an archive extension. It then locates
 * the description file and reads it only when descriptions are needed or a line may exceed
 * kMaxDescLine; otherwise it is marked read without its bytes.
 */
#include "finder/directory_snapshot.h"

#include "finder/archives/archive_listing.h"
#include "library/descriptions/description_file.h"

namespace kestra {

namespace {

// Tells whether the description file of snapshot may hold a line longer
// than the reader takes whole; true also when its size cannot be read.
bool LongerThanALine(Directory* dir, const SnapshotNeeds& needs,
                     const DirectorySnapshot* snapshot) {
  const std::string& name = snapshot->DescFile.name;
  if (needs.Detail == ListingDetail::kFullStatus) {
    for (const FindRecord& entry : snapshot->Entries)
      if (entry.Name == name) return entry.Size > int64_t(kMaxDescLine);
  }
  int64_t size = 0;
  return dir->Size(name, &size) != kDosOk || size > int64_t(kMaxDescLine);
}

}  // namespace

void ReadDirectorySnapshot(Directory* dir, const SnapshotNeeds& needs,
                           DirectorySnapshot* snapshot) {
  snapshot->Entries.clear();
  snapshot->DescFile = DescriptionFileLocation();
  snapshot->DescRead = false;
  snapshot->DescBytes.clear();
  snapshot->MayHoldArchives = true;
  snapshot->Code = dir->List(needs.Detail, &snapshot->Entries);
  if (snapshot->Code != kDosOk) return;

  if (needs.Detail == ListingDetail::kNamesAndTypes &&
      (needs.Archives || needs.ArchiveStatus)) {
    bool archive_names = false;
    for (FindRecord& entry : snapshot->Entries) {
      if ((entry.Attr & kAttrDirectory) != 0 || !HasArchiveExtension(entry.Name))
        continue;
      archive_names = true;
      if (!needs.ArchiveStatus) continue;
      FindRecord status;
      // A failed Stat leaves the entry as listed, with names and types only.
      if (dir->Stat(entry.Name, &status) == kDosOk) entry = std::move(status);
    }
    snapshot->MayHoldArchives = archive_names;
  }

  snapshot->DescFile = LocateDescriptionFile(snapshot->Entries);
  if (snapshot->DescFile.name.empty()) return;
  if (!needs.Descriptions && !LongerThanALine(dir, needs, snapshot)) {
    snapshot->DescRead = true;
    return;
  }
  snapshot->DescRead =
      dir->ReadFile(snapshot->DescFile.name, &snapshot->DescBytes) == kDosOk;
  // A failed read keeps no partial bytes.
  if (!snapshot->DescRead) snapshot->DescBytes.clear();
}

}  // namespace kestra
