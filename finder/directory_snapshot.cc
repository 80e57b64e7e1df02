#include "finder/directory_snapshot.h"

#include "finder/archives/archive_listing.h"
#include "library/description_file.h"

namespace kestra {

bool HasArchiveExtension(std::string_view name) {
  return EndsInExtension(name, ".lzh") || EndsInExtension(name, ".zip") ||
         EndsInExtension(name, ".arj");
}

void ReadDirectorySnapshot(Directory* dir, const SnapshotNeeds& needs,
                           DirectorySnapshot* snapshot) {
  snapshot->Entries.clear();
  snapshot->DescFile = DescriptionFileLocation();
  snapshot->DescRead = false;
  snapshot->DescBytes.clear();
  snapshot->Code = dir->List(needs.Detail, &snapshot->Entries);
  if (snapshot->Code != kDosOk) return;

  if (needs.Detail == ListingDetail::kNamesAndTypes && needs.ArchiveStatus) {
    for (FindRecord& entry : snapshot->Entries) {
      if ((entry.Attr & kAttrDirectory) != 0 || !HasArchiveExtension(entry.Name))
        continue;
      FindRecord status;
      if (dir->Stat(entry.Name, &status) == kDosOk) entry = std::move(status);
    }
  }

  snapshot->DescFile = LocateDescriptionFile(snapshot->Entries);
  if (snapshot->DescFile.name.empty()) return;
  snapshot->DescRead =
      dir->ReadFile(snapshot->DescFile.name, &snapshot->DescBytes) == kDosOk;
  if (!snapshot->DescRead) snapshot->DescBytes.clear();
}

}  // namespace kestra
