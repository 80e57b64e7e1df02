#include "finder/walk.h"

#include <chrono>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "finder/listing.h"
#include "finder/output.h"
#include "finder/read_ahead.h"
#include "library/program/fatal_error.h"
#include "library/descriptions/file_list.h"
#include "library/descriptions/list_warnings.h"
#include "library/platform/directory.h"
#include "library/platform/drives.h"
#include "library/platform/paths.h"

namespace kestra {

namespace {

// How many archive findings are held before they are written, when the
// archives are listed as the directory is written.
constexpr size_t kArchiveFindingsBatch = 256;

// How many directories are read and held ahead of the lines.
constexpr size_t kMaxDirectoriesAhead = 64;

}  // namespace

std::string UnreadableDirectoryMessage(const std::string& dir) {
  return "Unable to read directory " + DisplayDirectory(dir);
}

std::string UnreadableFileMessage(const std::string& path) {
  return "Unable to read " + path;
}

std::string UnreadableArchiveMessage(const std::string& path) {
  return "Unable to read archive " + path;
}

void WriteArchiveFindings(const ArchiveFindings& findings,
                          std::string_view directory_text, Listing* listing,
                          Output* out) {
  constexpr uint64_t kMaxTotal = std::numeric_limits<int64_t>::max();
  for (const ArchiveFinding& found : findings.items) {
    switch (found.kind) {
      case ArchiveFinding::Kind::kMessage:
        // A bare listing's standard output holds paths only, so a reader's
        // message goes where the run's other messages go.
        out->MessageLine(found.line);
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
        std::string shown(directory_text);
        if (shown.empty() || shown.back() != '/') shown += '/';
        out->MessageLine(UnreadableArchiveMessage(shown + found.line));
        break;
      }
    }
  }
}

Walker::Walker(FileSystem* fs, const FinderOptions& opts,
               const ListSettings& list_settings, Listing* listing, Output* out,
               const Formats* formats, ListingDetail detail,
               ReadAheadSetting read_ahead)
    : fs_(fs), opts_(opts), listing_(listing), out_(out) {
  plan_.fs = fs;
  plan_.opts = &opts;
  plan_.list_settings = list_settings;
  plan_.needs.Detail = detail;
  plan_.needs.Archives = opts.AnyArchiveKind();
  // Archive lines show an archive's status; the bare listing has none.
  plan_.needs.ArchiveStatus = opts.AnyArchiveKind() && !listing->bare();
  // A bare listing shows no description; it needs them to select by text,
  // or to tell the code page of names under an automatic code page.
  plan_.needs.Descriptions = !listing->bare() || !opts.DescSearch.empty() ||
                             list_settings.CodePages.automatic;
  plan_.wanted = uint8_t(opts.AttrWanted & ~(kAttrDirectory | kAttrVolume));
  if (opts.DescSearchByCharacters && !opts.DescSearch.empty())
    plan_.needle.emplace(opts.DescSearch, TextEncoding::kUtf8, CodePage::Cp437());
  plan_.bare = listing->bare();
  // A bare listing shows no description: it reads FILE_ID.DIZ files only
  // to search them.
  plan_.TakeDiz = opts.TakeDiz && (!plan_.bare || !opts.DescSearch.empty());

  ArchiveListOptions& archives = plan_.archive_options;
  archives.Patterns = opts.Patterns;
  archives.Filter.DescSearchEmpty = opts.DescSearch.empty();
  archives.Filter.AttrFilter = opts.AttrFilter;
  archives.Filter.AttrWanted = opts.AttrWanted;
  archives.BareListing = listing->bare();
  archives.SearchLzh = opts.SearchLzh;
  archives.SearchZip = opts.SearchZip;
  archives.SearchArj = opts.SearchArj;
  archives.SearchRar = opts.SearchRar;
  archives.SearchSevenZip = opts.SearchSevenZip;
  archives.SearchCabinet = opts.SearchCabinet;
  archives.SearchArc = opts.SearchArc;
  archives.SearchTar = opts.SearchTar;
  archives.SearchIso = opts.SearchIso;
  archives.NestedLimit = opts.NestedLimit;
  archives.formats = formats;
  archives.Widths.DateWidth = listing->widths().DateWidth;
  archives.Widths.TimeWidth = listing->widths().TimeWidth;
  archives.Names = out->ShowsCharacters() ? MemberNames::kCharacters
                                          : MemberNames::kBytes;
  archives.NamePage = &list_settings.CodePages.Fixed();

  read_ahead_ = std::make_unique<ReadAhead>(&plan_, read_ahead, kMaxDirectoriesAhead);
}

Walker::~Walker() = default;

bool Walker::AllocateArchiveBuffer() {
  archive_buffers_ = read_ahead_->AllocateArchiveBuffers();
  return archive_buffers_;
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

void Walker::ScanDirectory(const std::string& path) {
  std::string start = path;
  while (start.size() > 1 && start.back() == '/') start.pop_back();
  std::unique_ptr<Directory> root;
  if (start.empty() || fs_->OpenDirectory(start, &root) != kDosOk) {
    out_->MessageLine(UnreadableDirectoryMessage(start.empty() ? "." : start));
    return;
  }
  const uint64_t device = root->Device();

  // The directories still to write, depth first: for each level, the
  // subdirectories of one directory, each read or being read ahead. A
  // level leaves the stack as its last directory is taken, so every level
  // on it has one still to take.
  struct Level {
    std::vector<ReadAhead::Ticket> tickets;
    size_t next = 0;
  };
  std::vector<Level> levels;
  levels.push_back(Level{{read_ahead_->Start(std::move(root), start, device)}, 0});
  // The path of the directory written, with its "/" at the end, and where
  // the path of each directory above it ends: each directory adds its name
  // to the path of the one above, so a path is held once and never
  // copied, however deep the walk.
  path_.clear();
  path_ends_.clear();
  const auto check_break = [this] { out_->CheckBreak(); };
  while (!levels.empty()) {
    Level& level = levels.back();
    const ReadAhead::Ticket ticket = std::move(level.tickets[level.next++]);
    if (level.next == level.tickets.size()) levels.pop_back();
    const uint32_t depth = ReadAhead::DepthOf(ticket);
    if (depth == 0) {
      path_ = ReadAhead::NameOf(ticket);
    } else {
      path_.resize(path_ends_[depth - 1]);
      path_ += ReadAhead::NameOf(ticket);
    }
    if (path_.empty() || path_.back() != '/') path_ += '/';
    path_ends_.resize(depth);
    path_ends_.push_back(path_.size());
    std::vector<ReadAhead::Ticket> children;
    DirectoryReading* reading = read_ahead_->Wait(ticket, check_break, &children);
    Write(reading, path_);
    read_ahead_->Done(ticket);
    // A directory with nothing below it needs no place on the stack.
    if (!children.empty()) levels.push_back(Level{std::move(children), 0});
  }
}

void Walker::Write(DirectoryReading* reading, const std::string& path) {
  if (reading->OpenCode == kDosPathNotFound || reading->OtherFileSystem) return;
  out_->CheckBreak();
  listing_->StartDirectory();
  if (reading->OpenCode != kDosOk || reading->snapshot.Code != kDosOk) {
    out_->MessageLine(UnreadableDirectoryMessage(path));
    return;
  }
  // The path without its trailing "/", and with it: the heading and the
  // start of every path listed.
  const std::string_view display = WithoutTrailingSlash(path);
  // A description file that could not be read (or is too large to be)
  // leaves the directory listed without descriptions.
  const DirectorySnapshot& snapshot = reading->snapshot;
  if (!snapshot.DescFile.name.empty() && !snapshot.DescRead)
    out_->ErrorLine(UnreadableFileMessage(path + snapshot.DescFile.name));

  for (const PatternSelection& part : reading->patterns) {
    if (part.list == nullptr) RaiseError("Unable to allocate DescFileList");
    const FileList& list = *part.list;
    if (list.Status == kListTooManyFiles)
      out_->WriteLine(kTooManyFilesWarning);
    else if (list.Status == kListOutOfMemory)
      out_->WriteLine(kOutOfMemoryWarning);
    if (list.DescFile().too_long) out_->WriteLine(kDescTooLongWarning);
    for (int i : part.selected)
      listing_->ListEntry(*list.At(i), path, list.DescFile().encoding, *list.DescFile().code_page);
  }

  // A directory without a name an archive may have has no archive lines.
  if (opts_.AnyArchiveKind() && archive_buffers_ && reading->snapshot.MayHoldArchives) {
    const std::string_view directory_text = display.empty() ? "/" : display;
    if (reading->ArchivesRead) {
      WriteArchiveFindings(reading->archives, directory_text, listing_, out_);
    } else {
      // Listed now, the findings are written as they come, a batch at a
      // time, so a huge archive needs no more memory than a small one.
      // The time of the listing, less the writing, tells the read-ahead
      // whether archives are slow to read, when they find few enough
      // things to be read ahead at all.
      using Clock = std::chrono::steady_clock;
      Clock::duration writing{0};
      size_t found = 0;
      ArchiveFindings findings(kArchiveFindingsBatch, [&](ArchiveFindings* full) {
        const Clock::time_point written = Clock::now();
        found += full->items.size();
        WriteArchiveFindings(*full, directory_text, listing_, out_);
        writing += Clock::now() - written;
      });
      const Clock::time_point started = Clock::now();
      ListArchives(reading->dir.get(), reading->snapshot.Entries,
                   plan_.archive_options,
                   read_ahead_->own_reader()->archive_reader(), &findings,
                   reading->NamePage(), reading->walked.get());
      if (found + findings.items.size() <= plan_.archive_limit)
        read_ahead_->AddOwnArchiveTime(Clock::now() - started - writing);
      WriteArchiveFindings(findings, directory_text, listing_, out_);
    }
    // A break that stopped the reading ends the run here, before anything
    // else is written.
    out_->CheckBreak();
  }
  if (!listing_->bare() && listing_->DirEntryCount > 0) listing_->PrintDirTotal();
}

}  // namespace kestra
