#include "finder/walk.h"

#include <memory>
#include <new>
#include <vector>

#include "finder/archive_lister.h"
#include "finder/directory_cache.h"
#include "finder/listing.h"
#include "finder/output.h"
#include "library/fatal_error.h"
#include "library/file_list.h"
#include "library/platform/drives.h"
#include "library/platform/find.h"
#include "library/platform/paths.h"

namespace kestra {

std::string UnreadableDirectoryMessage(const std::string& dir) {
  return "Unable to read directory " + DisplayDirectory(dir);
}

bool SelectEntry(const FileRecord& rec, const FinderOptions& opts,
                 uint8_t wanted, const TextNeedle* needle,
                 TextEncoding desc_encoding) {
  if (!opts.DescSearch.empty()) {
    const std::string& desc = rec.GetDesc();
    if (desc.empty()) return false;
    if (needle != nullptr) return needle->FoundIn(desc, desc_encoding);
    return desc.find(opts.DescSearch) != std::string::npos;
  }
  if (!opts.AttrFilter) return true;
  return rec.Attr == wanted;
}

Walker::Walker(FileSystem* fs, const FinderOptions& opts,
               const ListSettings& list_settings, Listing* listing, Output* out,
               ArchiveLister* archives, ArchiveBuffer* buffer,
               bool records_have_status)
    : fs_(fs),
      opts_(opts),
      list_settings_(list_settings),
      listing_(listing),
      out_(out),
      archives_(archives),
      buffer_(buffer),
      wanted_(uint8_t(opts.AttrWanted & ~(kAttrDirectory | kAttrVolume))),
      records_have_status_(records_have_status) {
  if (opts.DescSearchByCharacters && !opts.DescSearch.empty())
    needle_.emplace(opts.DescSearch, TextEncoding::kUtf8);
}

bool NeedsOnlyNames(const FinderOptions& opts, const ListSettings& settings) {
  // A description search ignores the attributes and reads the status of
  // the few entries it lists.
  const bool by_description = !opts.DescSearch.empty();
  if (!by_description && (!opts.BareListing || opts.AttrFilter)) return false;
  switch (settings.SortCriterion) {
    case kSortSize:
    case kSortDate:
    case kSortRevSize:
    case kSortRevDate:
      return false;
    default:
      return true;
  }
}

void Walker::Search(const DriveTable& drives) {
  if (!opts_.AllDrives && !opts_.FixedDrives) {
    ScanDirectory(opts_.StartDir);
    return;
  }
  for (const Drive& drive : drives.drives()) {
    if (!opts_.AllDrives && !drive.Fixed) continue;
    FreeSpaceInfo space;
    if (fs_->FreeSpace(drive.Root, &space) != kDosOk) continue;
    ScanDirectory(drive.Root);
  }
}

void Walker::ReadStatus(FileRecord* rec) {
  FindRecord found;
  if (fs_->Stat(rec->FullName(), &found) != kDosOk) return;
  const FileRecord full = FileRecord::InitFromFind(found);
  rec->Attr = full.Attr;
  rec->Size = full.Size;
  rec->Time = full.Time;
  rec->IsDir = full.IsDir;
}

void Walker::ScanDirectory(const std::string& path) {
  std::string change = path;
  while (change.size() > 1 && change.back() == '/') change.pop_back();
  uint64_t device = 0;
  if (change.empty() || fs_->DeviceOf(change, &device) != kDosOk) {
    out_->WriteLine(UnreadableDirectoryMessage(change.empty() ? "." : change));
    return;
  }
  Visit(change, device);
}

void Walker::Visit(const std::string& path, uint64_t device) {
  out_->CheckBreak();
  listing_->StartDirectory();
  archives_->StartDirectory();
  const std::string display = WithoutTrailingSlash(path);
  if (fs_->ChangeDirectory(path) != kDosOk) {
    out_->WriteLine(UnreadableDirectoryMessage(path));
    return;
  }

  std::vector<std::string> subdirectories;
  {
    // One reading of the directory and its description file serves every
    // pattern, the archives and the subdirectories.
    DirectoryCache cache(fs_);
    for (const std::string& pattern : opts_.Patterns) {
      std::unique_ptr<FileList> list;
      try {
        list = std::make_unique<FileList>(&cache, list_settings_);
        list->Init(path, pattern, 0);
      } catch (const std::bad_alloc&) {
        RaiseError("Unable to allocate DescFileList");
      }
      if (list->FindError != kDosOk) {
        out_->WriteLine(UnreadableDirectoryMessage(path));
        return;
      }
      if (list->Status == kListTooManyFiles)
        out_->WriteLine(
            "Warning! Too many files in directory, description file will be "
            "truncated!");
      else if (list->Status == kListOutOfMemory)
        out_->WriteLine(
            "Warning! Out of memory, description file will be truncated!");
      if (list->DescTooLong)
        out_->WriteLine(
            "Warning! Some descriptions are too long; they will be truncated.");
      for (int i = 0; i < list->Count(); ++i) {
        FileRecord& rec = *list->At(i);
        if (!SelectEntry(rec, opts_, wanted_, needle_ ? &*needle_ : nullptr,
                         list->DescEncoding))
          continue;
        if (!records_have_status_ && !listing_->bare()) ReadStatus(&rec);
        listing_->ListEntry(rec, display);
      }
    }

    if (opts_.AnyArchiveKind()) {
      ArchiveVisit visit{&cache,   display, &opts_.Patterns,     &opts_,
                         listing_, out_,    buffer_, records_have_status_};
      archives_->ListArchives(visit);
    }
    if (!listing_->bare() && listing_->DirEntryCount > 0)
      listing_->PrintDirTotal();

    std::vector<FindRecord> entries;
    if (cache.ListDirectory(".", &entries) != kDosOk) return;
    for (const FindRecord& entry : entries) {
      if ((entry.Attr & kAttrDirectory) == 0 ||
          !AttributesMatchMask(entry.Attr, kMaskSubdirectories) ||
          entry.Name == "." || entry.Name == "..")
        continue;
      subdirectories.push_back(entry.Name);
    }
  }

  for (const std::string& name : subdirectories) {
    const std::string child = JoinPath(path, name);
    uint64_t child_device = 0;
    if (!fs_->IsRealDirectory(child) ||
        fs_->DeviceOf(child, &child_device) != kDosOk || child_device != device)
      continue;
    Visit(child, device);
  }
}

}  // namespace kestra
