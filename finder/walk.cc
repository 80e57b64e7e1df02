#include "finder/walk.h"

#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "finder/listing.h"
#include "finder/output.h"
#include "library/fatal_error.h"
#include "library/file_list.h"
#include "library/platform/directory.h"
#include "library/platform/break_flag.h"
#include "library/platform/drives.h"
#include "library/platform/find.h"
#include "library/platform/paths.h"

namespace kestra {

std::string UnreadableDirectoryMessage(const std::string& dir) {
  return "Unable to read directory " + DisplayDirectory(dir);
}

std::string UnreadableArchiveMessage(const std::string& path) {
  return "Unable to read archive " + path;
}

void WriteArchiveFindings(const ArchiveFindings& findings,
                          const std::string& directory_text, Listing* listing,
                          Output* out) {
  constexpr uint64_t kMaxTotal = std::numeric_limits<int64_t>::max();
  for (const ArchiveFinding& found : findings.items) {
    switch (found.kind) {
      case ArchiveFinding::Kind::kMessage:
        out->WriteLine(found.line);
        break;
      case ArchiveFinding::Kind::kMember:
        if (listing->DirEntryCount == 0) {
          out->ListLine("");
          out->ListLine(directory_text);
        }
        if (!found.archive_line.empty()) out->ListLine(found.archive_line);
        out->ListLine(found.line);
        listing->Count(static_cast<int64_t>(
            found.compressed_size > kMaxTotal ? kMaxTotal : found.compressed_size));
        break;
      case ArchiveFinding::Kind::kUnreadable: {
        std::string shown = directory_text;
        if (shown.empty() || shown.back() != '/') shown += '/';
        out->MessageLine(UnreadableArchiveMessage(shown + found.line));
        break;
      }
    }
  }
}

bool SelectEntry(const FileRecord& rec, const FinderOptions& opts,
                 uint8_t wanted, const TextNeedle* needle,
                 TextEncoding desc_encoding) {
  if (!opts.DescSearch.empty()) {
    // The description, then each of its continuation lines on its own.
    auto found_in = [&](std::string_view text) {
      if (text.empty()) return false;
      if (needle != nullptr) return needle->FoundIn(text, desc_encoding);
      return text.find(opts.DescSearch) != std::string_view::npos;
    };
    if (found_in(rec.GetDesc())) return true;
    std::string_view more = rec.GetContinuation();
    while (!more.empty()) {
      const size_t end = more.find("\r\n");
      if (found_in(more.substr(0, end))) return true;
      more = end == std::string_view::npos ? std::string_view() : more.substr(end + 2);
    }
    return false;
  }
  if (!opts.AttrFilter) return true;
  return rec.Attr == wanted;
}

Walker::Walker(FileSystem* fs, const FinderOptions& opts,
               const ListSettings& list_settings, Listing* listing, Output* out,
               const Formats* formats, ListingDetail detail)
    : fs_(fs),
      opts_(opts),
      list_settings_(list_settings),
      listing_(listing),
      out_(out),
      wanted_(uint8_t(opts.AttrWanted & ~(kAttrDirectory | kAttrVolume))) {
  needs_.Detail = detail;
  needs_.ArchiveStatus = opts.AnyArchiveKind();
  if (opts.DescSearchByCharacters && !opts.DescSearch.empty())
    needle_.emplace(opts.DescSearch, TextEncoding::kUtf8);

  archive_options_.Patterns = opts.Patterns;
  archive_options_.Filter.DescSearchEmpty = opts.DescSearch.empty();
  archive_options_.Filter.AttrFilter = opts.AttrFilter;
  archive_options_.Filter.AttrWanted = opts.AttrWanted;
  archive_options_.BareListing = listing->bare();
  archive_options_.SearchLzh = opts.SearchLzh;
  archive_options_.SearchZip = opts.SearchZip;
  archive_options_.SearchArj = opts.SearchArj;
  archive_options_.formats = formats;
  archive_options_.Widths.DateWidth = listing->widths().DateWidth;
  archive_options_.Widths.TimeWidth = listing->widths().TimeWidth;
}

Walker::~Walker() = default;

bool Walker::AllocateArchiveBuffer() {
  if (!opts_.AnyArchiveKind() || reader_ != nullptr) return true;
  try {
    reader_ = std::make_unique<BlockReader>(BlockReader::kMaxBufferSize);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Ctrl-C stops the reading of an archive, however large, at its next
  // header or block.
  reader_->SetStopQuery(&BreakRequested);
  return true;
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

namespace {

// How many archive findings are held before they are written.
constexpr size_t kArchiveFindingsBatch = 256;

// Fills in the size, time and attributes of a record listed from names
// and types alone.
void ReadStatus(Directory* dir, FileRecord* rec) {
  FindRecord found;
  if (dir->Stat(rec->FullName(), &found) != kDosOk) return;
  const FileRecord full = FileRecord::InitFromFind(found);
  rec->Attr = full.Attr;
  rec->Size = full.Size;
  rec->Time = full.Time;
  rec->IsDir = full.IsDir;
}

}  // namespace

void Walker::ScanDirectory(const std::string& path) {
  std::string start = path;
  while (start.size() > 1 && start.back() == '/') start.pop_back();
  std::unique_ptr<Directory> root;
  if (start.empty() || fs_->OpenDirectory(start, &root) != kDosOk) {
    out_->MessageLine(UnreadableDirectoryMessage(start.empty() ? "." : start));
    return;
  }
  const uint64_t device = root->Device();

  // The directories whose subdirectories are still to visit, the deepest
  // on top. Each keeps its directory open while subdirectories of it
  // wait, so that they are opened relative to it whatever the length of
  // their paths.
  struct Level {
    std::unique_ptr<Directory> dir;
    std::string path;
    std::vector<std::string> subdirectories;
    size_t next = 0;
  };
  std::vector<Level> levels;
  levels.push_back(Level{std::move(root), start, {}, 0});
  Visit(levels.back().dir.get(), start, &levels.back().subdirectories);
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.subdirectories.size()) {
      levels.pop_back();
      continue;
    }
    const std::string& name = level.subdirectories[level.next++];
    const std::string child_path = JoinPath(level.path, name);
    std::unique_ptr<Directory> child;
    const int code = level.dir->OpenSubdirectory(name, &child);
    // A directory is closed once its last subdirectory is open, so a long
    // chain of single subdirectories holds two directories open, not one
    // per level.
    if (level.next == level.subdirectories.size()) levels.pop_back();
    if (code == kDosPathNotFound) continue;  // a link, or gone meanwhile
    if (code != kDosOk) {
      out_->CheckBreak();
      listing_->StartDirectory();
      out_->MessageLine(UnreadableDirectoryMessage(child_path));
      continue;
    }
    if (child->Device() != device) continue;
    Level next{std::move(child), child_path, {}, 0};
    Visit(next.dir.get(), next.path, &next.subdirectories);
    // A directory with nothing below it needs no place on the stack.
    if (!next.subdirectories.empty()) levels.push_back(std::move(next));
  }
}

void Walker::Visit(Directory* dir, const std::string& path,
                   std::vector<std::string>* subdirectories) {
  out_->CheckBreak();
  listing_->StartDirectory();
  const std::string display = WithoutTrailingSlash(path);

  ReadDirectorySnapshot(dir, needs_, &snapshot_);
  if (snapshot_.Code != kDosOk) {
    out_->MessageLine(UnreadableDirectoryMessage(path));
    return;
  }
  const bool names_only = needs_.Detail == ListingDetail::kNamesAndTypes;
  for (const std::string& pattern : opts_.Patterns) {
    std::unique_ptr<FileList> list;
    try {
      list = std::make_unique<FileList>(fs_, list_settings_);
      list->InitFromEntries(snapshot_.Entries, pattern, 0, snapshot_.DescFile,
                            snapshot_.DescBytes, snapshot_.DescRead);
    } catch (const std::bad_alloc&) {
      RaiseError("Unable to allocate DescFileList");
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
      if (names_only && !listing_->bare()) ReadStatus(dir, &rec);
      listing_->ListEntry(rec, display);
    }
  }

  if (reader_ != nullptr) {
    const std::string directory_text = display.empty() ? "/" : display;
    // The findings are written as they come, a batch at a time, so a huge
    // archive needs no more memory than a small one.
    ArchiveFindings findings(kArchiveFindingsBatch, [&](ArchiveFindings* full) {
      WriteArchiveFindings(*full, directory_text, listing_, out_);
    });
    ListArchives(dir, snapshot_.Entries, archive_options_, reader_.get(),
                 &findings);
    WriteArchiveFindings(findings, directory_text, listing_, out_);
    // A break that stopped the reading ends the run here, before anything
    // else is written.
    out_->CheckBreak();
  }
  if (!listing_->bare() && listing_->DirEntryCount > 0)
    listing_->PrintDirTotal();

  for (const FindRecord& entry : snapshot_.Entries) {
    if ((entry.Attr & kAttrDirectory) == 0 ||
        !AttributesMatchMask(entry.Attr, kMaskSubdirectories) ||
        entry.Name == "." || entry.Name == "..")
      continue;
    subdirectories->push_back(entry.Name);
  }
}

}  // namespace kestra
