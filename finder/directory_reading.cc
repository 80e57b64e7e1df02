#include "finder/directory_reading.h"

#include "finder/archive_descriptions.h"
#include "finder/archive_prefetch.h"
#include "finder/walked_archives.h"

#include <new>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "library/descriptions/file_record.h"
#include "library/platform/break_flag.h"
#include "library/platform/find.h"
#include "library/platform/wildcard.h"

namespace kestra {

bool SelectEntry(const FileRecord& rec, const FinderOptions& opts,
                 uint8_t wanted, const TextNeedle* needle,
                 TextEncoding desc_encoding, const CodePage& desc_page) {
  if (!opts.DescSearch.empty()) {
    // The description, then each of its continuation lines on its own.
    auto found_in = [&](std::string_view text) {
      if (text.empty()) return false;
      if (needle != nullptr) return needle->FoundIn(text, desc_encoding, desc_page);
      return text.find(opts.DescSearch) != std::string_view::npos;
    };
    if (found_in(rec.GetDesc())) return true;
    const std::string continuation = rec.GetContinuation();
    std::string_view more = continuation;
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

namespace {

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

namespace {

// Beyond these, a reading's room is let go rather than kept for the next
// directory, so that one huge directory does not hold its memory for the
// rest of the walk.
constexpr size_t kKeptEntries = 4096;
constexpr size_t kKeptBytes = 64 * 1024;

}  // namespace

void EmptyForReuse(DirectoryReading* reading) {
  reading->OpenCode = kDosOk;
  reading->OtherFileSystem = false;
  reading->dir.reset();

  DirectorySnapshot& snapshot = reading->snapshot;
  snapshot.Code = kDosOk;
  if (snapshot.Entries.capacity() > kKeptEntries)
    std::vector<FindRecord>().swap(snapshot.Entries);
  else
    snapshot.Entries.clear();
  snapshot.DescFile = DescriptionFileLocation();
  snapshot.DescRead = false;
  snapshot.MayHoldArchives = true;
  if (snapshot.DescBytes.capacity() > kKeptBytes)
    std::string().swap(snapshot.DescBytes);
  else
    snapshot.DescBytes.clear();

  std::vector<PatternSelection>& spare = reading->spare_patterns;
  if (spare.empty()) spare.swap(reading->patterns);
  reading->patterns.clear();
  for (PatternSelection& part : spare) {
    if (part.list != nullptr) part.list->Clear();
    if (part.selected.capacity() > kKeptEntries)
      std::vector<int>().swap(part.selected);
    else
      part.selected.clear();
  }

  reading->ArchivesRead = false;
  reading->archives = ArchiveFindings();
  reading->walked.reset();
  if (reading->subdirectories.capacity() > kKeptEntries)
    std::vector<std::string>().swap(reading->subdirectories);
  else
    reading->subdirectories.clear();
}

bool DirectoryReader::AllocateArchiveBuffer() {
  if (!plan_->opts->AnyArchiveKind() || archive_reader_ != nullptr) return true;
  try {
    archive_reader_ = std::make_unique<BlockReader>(BlockReader::kMaxBufferSize);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Ctrl-C stops the reading of an archive, however large, at its next
  // header or block.
  archive_reader_->SetStopQuery(&BreakRequested);
  return true;
}

BlockReader* DirectoryReader::DizReader() {
  if (archive_reader_ != nullptr) return archive_reader_.get();
  if (diz_reader_ == nullptr) {
    // A FILE_ID.DIZ is small and usually first: a small block serves.
    diz_reader_ = std::make_unique<BlockReader>(size_t{16384});
    diz_reader_->SetStopQuery(&BreakRequested);
  }
  return diz_reader_.get();
}

bool DirectoryReader::Open(Directory* base,
                           const std::vector<const std::string*>& via,
                           const std::string& name, uint64_t device,
                           DirectoryReading* reading) {
  // Each step down is opened relative to the one above it, never through
  // a symbolic link; the steps between are closed again.
  std::unique_ptr<Directory> step;
  Directory* parent = base;
  for (const std::string* between : via) {
    std::unique_ptr<Directory> next;
    reading->OpenCode = parent->OpenSubdirectory(*between, &next);
    if (reading->OpenCode != kDosOk) return false;
    step = std::move(next);
    parent = step.get();
  }
  std::unique_ptr<Directory> dir;
  reading->OpenCode = parent->OpenSubdirectory(name, &dir);
  step.reset();
  if (reading->OpenCode != kDosOk) return false;
  if (dir->Device() != device) {
    reading->OtherFileSystem = true;
    return false;
  }
  reading->dir = std::move(dir);
  return true;
}

void DirectoryReader::ReadOpened(bool read_archives, DirectoryReading* reading) {
  // After a break nothing more is read: the run ends before this
  // directory is written.
  if (BreakRequested()) return;
  Directory* dir = reading->dir.get();
  const ReadingPlan& plan = *plan_;
  ReadDirectorySnapshot(dir, plan.needs, &reading->snapshot);
  if (reading->snapshot.Code != kDosOk) return;

  const DirectorySnapshot& snapshot = reading->snapshot;
  // A directory read ahead on a thread is read because reads wait (a cold
  // cache, a slow disk): the archives its listing and FILE_ID.DIZ texts
  // will open are asked for first, so that they are read at once rather
  // than one after another.
  if (read_archives && archive_reader_ != nullptr && snapshot.MayHoldArchives)
    PrefetchArchives(dir, snapshot.Entries, plan.archive_options);
  const bool names_only = plan.needs.Detail == ListingDetail::kNamesAndTypes;
  const TextNeedle* needle = plan.needle ? &*plan.needle : nullptr;
  // The lists an earlier reading left are filled again.
  reading->patterns.swap(reading->spare_patterns);
  reading->spare_patterns.clear();
  const std::vector<std::string>& patterns = plan.opts->Patterns;
  reading->patterns.resize(patterns.size());
  // The description file is parsed once whatever the number of patterns.
  // Several patterns share one list of every entry when it can hold them
  // all; each pattern selects the entries it names. A directory too large
  // for that gives each pattern a list of its own, and the lists share one
  // description file, read for every entry.
  const bool one_list =
      patterns.size() > 1 && snapshot.Entries.size() < size_t(kMaxListCapacity);
  std::shared_ptr<const DescriptionFile> shared_desc_file;
  if (patterns.size() > 1 && !one_list) {
    try {
      shared_desc_file = ReadEveryEntryDescriptions(
          snapshot.Entries, plan.list_settings, snapshot.DescFile,
          std::move(reading->snapshot.DescBytes), snapshot.DescRead);
    } catch (const std::bad_alloc&) {
      for (PatternSelection& part : reading->patterns) part.list.reset();
      return;
    }
  }
  // Archives without a description of their own take their FILE_ID.DIZ:
  // before the selection when a description text is searched for, else
  // for the entries selected, so that only archives the run lists or
  // searches are opened.
  // An archive both described and listed is opened once: its listing,
  // now or when the directory is written, takes the walk of its headers
  // that the description made, through a block of the listing's size.
  reading->walked.reset();
  if (plan.TakeDiz && plan.opts->AnyArchiveKind() && snapshot.MayHoldArchives &&
      plan.archive_options.diz == nullptr && plan.archive_options.members == nullptr &&
      DizReader()->BufferSize() == BlockReader::kMaxBufferSize)
    reading->walked = std::make_unique<WalkedArchives>(plan.archive_options);
  std::optional<ArchiveDescriptions> diz;
  if (plan.TakeDiz) diz.emplace(dir, plan.list_settings.CodePages, DizReader(),
                                 plan.archive_options.diz, reading->walked.get());
  const bool diz_selects = !plan.opts->DescSearch.empty();
  // Nothing to look at in each record (no description text, attribute,
  // status or FILE_ID.DIZ): a pattern's list is listed whole.
  const bool takes_every_record = !diz && plan.opts->DescSearch.empty() &&
                                  !plan.opts->AttrFilter && !(names_only && !plan.bare);
  for (size_t p = 0; p < patterns.size(); ++p) {
    PatternSelection& part = reading->patterns[p];
    try {
      if (one_list && p > 0) {
        part.list = reading->patterns[0].list;
      } else {
        // A list an earlier reading shared is not filled for one pattern.
        if (part.list == nullptr || (!one_list && part.list.use_count() > 1))
          part.list = std::make_shared<FileList>(plan.fs, plan.list_settings);
        if (shared_desc_file != nullptr)
          part.list->InitFromEntries(snapshot.Entries, patterns[p], 0, shared_desc_file);
        else
          part.list->InitFromEntries(snapshot.Entries, one_list ? "*.*" : patterns[p], 0,
                                     snapshot.DescFile,
                                     std::move(reading->snapshot.DescBytes),
                                     snapshot.DescRead);
      }
      const bool every_name = !one_list || MatchesEveryName(patterns[p]);
      if (every_name && takes_every_record) {
        part.selected.resize(size_t(part.list->Count()));
        std::iota(part.selected.begin(), part.selected.end(), 0);
        continue;
      }
      part.selected.reserve(size_t(part.list->Count()));
      for (int i = 0; i < part.list->Count(); ++i) {
        FileRecord& rec = *part.list->At(i);
        if (!every_name && !MatchesPattern(patterns[p], rec.FullName())) continue;
        if (diz && diz_selects)
          diz->Fill(&rec, part.list->DescFile());
        if (!SelectEntry(rec, *plan.opts, plan.wanted, needle,
                         part.list->DescFile().encoding, *part.list->DescFile().code_page))
          continue;
        if (names_only && !plan.bare) ReadStatus(dir, &rec);
        if (diz && !diz_selects)
          diz->Fill(&rec, part.list->DescFile());
        part.selected.push_back(i);
      }
    } catch (const std::bad_alloc&) {
      // The patterns from this one on have no list.
      for (size_t rest = p; rest < reading->patterns.size(); ++rest)
        reading->patterns[rest].list.reset();
      return;
    }
  }

  if (read_archives && archive_reader_ != nullptr && snapshot.MayHoldArchives) {
    reading->archives = ArchiveFindings(plan.archive_limit);
    ListArchives(dir, snapshot.Entries, plan.archive_options,
                 archive_reader_.get(), &reading->archives,
                 reading->NamePage(), reading->walked.get());
    reading->ArchivesRead = reading->archives.complete;
    // What did not fit is read again when the directory is written, from
    // the walks kept where there are some.
    if (!reading->ArchivesRead) reading->archives = ArchiveFindings();
    else reading->walked.reset();
  }

  for (const FindRecord& entry : snapshot.Entries) {
    if ((entry.Attr & kAttrDirectory) == 0 ||
        !AttributesMatchMask(entry.Attr, kMaskSubdirectories) ||
        entry.Name == "." || entry.Name == "..")
      continue;
    reading->subdirectories.push_back(entry.Name);
  }
}

}  // namespace kestra
