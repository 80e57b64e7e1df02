#include "finder/catalog/recorder.h"

#include <algorithm>

#include "finder/archives/archive_diz.h"
#include "finder/archives/archive_listing.h"
#include "finder/catalog/record_codec.h"
#include "library/descriptions/description_file.h"
#include "library/platform/break_flag.h"
#include "library/platform/directory.h"
#include "library/platform/file_system.h"
#include "library/platform/find.h"

namespace kestra {

namespace {

// Gathers the archives of one archive file as they are read.
class ArchiveGatherer : public ArchiveTreeSink {
 public:
  explicit ArchiveGatherer(std::vector<RecordedArchive>* into) : into_(into) {}

  ArchiveVisitor* Begin(const std::string& path) override {
    (void)path;
    recording_.Clear();
    return &recording_;
  }
  void End(const std::string& path, bool failed) override {
    RecordedArchive archive;
    archive.path = path;
    archive.row.outcome =
        int(failed ? ArchiveReadOutcome::kReadFailed : ArchiveReadOutcome::kRead);
    archive.row.members = recording_.blob();
    into_->push_back(std::move(archive));
  }

 private:
  std::vector<RecordedArchive>* into_;
  ArchiveRecording recording_;
};

// The stamp the listing read for entry name; none when it is not listed.
std::optional<FileStamp> ListedStamp(const std::vector<FindRecord>& entries,
                                     const std::vector<std::optional<FileStamp>>& stamps,
                                     const std::string& name) {
  for (size_t i = 0; i < entries.size() && i < stamps.size(); ++i)
    if (entries[i].Name == name) return stamps[i];
  return std::nullopt;
}

}  // namespace

std::string TreePath(const std::string& path) {
  std::string result = path;
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

bool PathHolds(const std::string& parent, const std::string& child) {
  if (parent == "/") return !child.empty() && child[0] == '/';
  return child.compare(0, parent.size(), parent) == 0 &&
         (child.size() == parent.size() || child[parent.size()] == '/');
}

std::vector<std::string> ComponentsBelow(const std::string& parent,
                                         const std::string& child) {
  std::vector<std::string> parts;
  size_t at = parent == "/" ? 1 : parent.size() + 1;
  while (at < child.size()) {
    size_t end = child.find('/', at);
    if (end == std::string::npos) end = child.size();
    if (end > at) parts.push_back(child.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

// Levels of a deep tree kept open: see Record.
constexpr size_t kKeptStep = 64;

struct Recorder::Level {
  /// Null while the level is let go in a deep tree.
  std::unique_ptr<Directory> dir;
  std::string name;
  uint64_t inode = 0;
  int64_t id = 0;
  std::optional<int64_t> old_id;
  std::vector<std::string> subdirectories;
  size_t next = 0;
  /// The old recording's subdirectories of it, by name, and which of
  /// them this recording met again: the others go with what is below
  /// them once it is done.
  std::vector<std::pair<std::string, int64_t>> old_children;
  std::vector<bool> old_kept;
};

Recorder::Recorder(FileSystem* fs, CatalogStore* store, const FinderOptions& opts)
    : fs_(fs), store_(store), take_diz_(opts.TakeDiz), diz_buffer_(size_t{16384}) {
  buffer_.SetStopQuery(&BreakRequested);
  diz_buffer_.SetStopQuery(&BreakRequested);
  archive_options_.SearchLzh = opts.SearchLzh;
  archive_options_.SearchZip = opts.SearchZip;
  archive_options_.SearchArj = opts.SearchArj;
  archive_options_.SearchRar = opts.SearchRar;
  archive_options_.SearchSevenZip = opts.SearchSevenZip;
  archive_options_.SearchCabinet = opts.SearchCabinet;
  archive_options_.SearchArc = opts.SearchArc;
  archive_options_.SearchTar = opts.SearchTar;
  archive_options_.SearchIso = opts.SearchIso;
  archive_options_.NestedLimit = opts.NestedLimit;
}

bool Recorder::RecordDirectory(std::unique_ptr<Directory> dir, int64_t tree,
                               std::optional<int64_t> parent, const std::string& name,
                               std::optional<int64_t> old_id, RecordingCounts* counts,
                               Level* level, GramPostings* postings) {
  DirectoryRow row;
  std::vector<FindRecord> entries;
  // The stamps that decide what is taken from the old recording come with
  // the listing's own status reads, one status read per entry.
  std::vector<std::optional<FileStamp>> stamps;
  row.list_code = dir->ListStamped(&entries, &stamps);
  DirectoryRow old;
  const bool have_old = old_id && store_->LoadDirectory(*old_id, &old);
  if (row.list_code == kDosOk) {
    EncodeEntries(entries, &row.entries);
    row.desc_name = LocateDescriptionFile(entries).name;
    if (!row.desc_name.empty()) {
      row.desc_stamp = ListedStamp(entries, stamps, row.desc_name);
      if (have_old && row.desc_stamp && old.desc_stamp == row.desc_stamp &&
          old.desc_name == row.desc_name) {
        row.desc_code = old.desc_code;
        row.desc_bytes = old.desc_bytes;
        ++counts->reused;
      } else {
        row.desc_code = dir->ReadFile(row.desc_name, &row.desc_bytes);
        if (row.desc_code != kDosOk) row.desc_bytes.clear();
        ++counts->read;
      }
    }
  } else {
    entries.clear();
    stamps.clear();
  }
  // The old recording's archives, DIZ rows and subdirectories: the first
  // two for those unchanged, all to be compared with what is read now.
  old_archives_.clear();
  old_dizzes_.clear();
  level->old_children.clear();
  if (have_old && (!store_->LoadArchivesOf(*old_id, &old_archives_) ||
                   !store_->LoadDizzesOf(*old_id, &old_dizzes_) ||
                   !store_->LoadChildren(*old_id, &level->old_children)))
    return false;
  level->old_kept.assign(level->old_children.size(), false);

  archives_.clear();
  dizzes_.clear();
  for (size_t at = 0; at < entries.size(); ++at) {
    const FindRecord& entry = entries[at];
    if ((entry.Attr & kAttrDirectory) != 0) {
      if (AttributesMatchMask(entry.Attr, kMaskSubdirectories) && entry.Name != "." &&
          entry.Name != "..")
        level->subdirectories.push_back(entry.Name);
      continue;
    }
    ++counts->files;
    const std::optional<ArchiveKind> kind = ListedArchiveKind(entry, archive_options_);
    const bool listed = kind.has_value();
    const bool diz = take_diz_ && DizArchiveKind(entry.Name).has_value();
    if (!listed && !diz) continue;
    const std::optional<FileStamp> stamp = at < stamps.size() ? stamps[at] : std::nullopt;
    if (diz) {
      DizRow diz_row = DizOf(dir.get(), entry, stamp, counts);
      if (buffer_.Stopped() || diz_buffer_.Stopped() || BreakRequested()) return false;
      dizzes_.emplace_back(entry.Name, std::move(diz_row));
    }
    if (!listed) continue;
    std::vector<RecordedArchive> recorded;
    if (stamp && OldArchiveTree(entry.Name, *stamp, &recorded)) {
      ++counts->reused;
    } else {
      recorded.clear();
      ArchiveGatherer gatherer(&recorded);
      const ArchiveReadOutcome outcome = ReadArchiveTree(
          dir.get(), entry, *kind, archive_options_, &buffer_, &gatherer);
      if (recorded.empty() || recorded[0].path != entry.Name)
        recorded.insert(recorded.begin(), RecordedArchive{entry.Name, ArchiveRow()});
      recorded[0].row.outcome = int(outcome);
      recorded[0].row.stamp = stamp;
      ++counts->read;
    }
    // A break ends the recording before it is committed.
    if (buffer_.Stopped() || BreakRequested()) return false;
    for (RecordedArchive& archive : recorded) {
      counts->members += int64_t(CountMembers(archive.row.members));
      archives_.push_back(std::move(archive));
    }
  }
  SortArchives(&archives_);
  std::sort(dizzes_.begin(), dizzes_.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });

  int64_t id = 0;
  if (have_old && SameRecording(row, old) && archives_ == old_archives_ &&
      dizzes_ == old_dizzes_) {
    // Unchanged: its rows, and its grams in the segment that holds them,
    // stand as they are.
    id = *old_id;
  } else {
    indexer_.Reset();
    indexer_.Directory(row, entries);
    for (const auto& [diz_name, diz_row] : dizzes_) indexer_.Diz(diz_row);
    for (const RecordedArchive& archive : archives_) indexer_.Archive(archive.path, archive.row);
    row.noisy = indexer_.noisy();
    if (have_old) {
      id = *old_id;
      if (!store_->UpdateDirectory(id, old, row) || !WriteDifferences(id)) return false;
    } else {
      id = store_->AddDirectory(tree, parent, name, row);
      if (id == 0) return false;
      for (const auto& [diz_name, diz_row] : dizzes_)
        if (!store_->AddDiz(id, diz_name, diz_row)) return false;
      for (const RecordedArchive& archive : archives_)
        if (!store_->AddArchive(id, archive.path, archive.row)) return false;
    }
    postings->Add(id, *indexer_.grams());
    ++segment_directories_;
  }
  ++counts->directories;
  level->dir = std::move(dir);
  level->id = id;
  level->old_id = old_id;
  return true;
}

void Recorder::SortArchives(std::vector<RecordedArchive>* archives) {
  std::stable_sort(archives->begin(), archives->end(),
                   [](const RecordedArchive& a, const RecordedArchive& b) {
                     return a.path < b.path;
                   });
  // Two archives inside one archive may have one path: the one read last
  // is the one kept, as storing each over the one before keeps it.
  size_t kept = 0;
  for (size_t i = 0; i < archives->size(); ++i) {
    if (i + 1 < archives->size() && (*archives)[i + 1].path == (*archives)[i].path) continue;
    if (kept != i) (*archives)[kept] = std::move((*archives)[i]);
    ++kept;
  }
  archives->resize(kept);
}

namespace {

// Walks two lists ordered by name at once (what was read now, what the
// catalog held before): calls add for a row that is new or changed and
// remove for one that is gone; stops at the first call that fails.
template <typename Row, typename Name, typename Add, typename Remove>
bool WriteMerged(const std::vector<Row>& now, const std::vector<Row>& before, Name name,
                 Add add, Remove remove) {
  size_t n = 0, b = 0;
  while (n < now.size() || b < before.size()) {
    if (b == before.size() || (n < now.size() && name(now[n]) < name(before[b]))) {
      if (!add(now[n])) return false;
      ++n;
    } else if (n == now.size() || name(before[b]) < name(now[n])) {
      if (!remove(before[b])) return false;
      ++b;
    } else {
      if (!(now[n] == before[b]) && !add(now[n])) return false;
      ++n;
      ++b;
    }
  }
  return true;
}

}  // namespace

bool Recorder::WriteDifferences(int64_t id) {
  return WriteMerged(
             archives_, old_archives_,
             [](const RecordedArchive& a) -> const std::string& { return a.path; },
             [&](const RecordedArchive& a) { return store_->AddArchive(id, a.path, a.row); },
             [&](const RecordedArchive& a) { return store_->DeleteArchive(id, a.path); }) &&
         WriteMerged(
             dizzes_, old_dizzes_,
             [](const std::pair<std::string, DizRow>& d) -> const std::string& { return d.first; },
             [&](const std::pair<std::string, DizRow>& d) { return store_->AddDiz(id, d.first, d.second); },
             [&](const std::pair<std::string, DizRow>& d) { return store_->DeleteDiz(id, d.first); });
}

bool Recorder::OldArchiveTree(const std::string& name, const FileStamp& stamp,
                              std::vector<RecordedArchive>* recorded) const {
  recorded->clear();
  const auto by_path = [](const RecordedArchive& archive, const std::string& path) {
    return archive.path < path;
  };
  auto at = std::lower_bound(old_archives_.begin(), old_archives_.end(), name, by_path);
  if (at == old_archives_.end() || at->path != name || at->row.stamp != stamp) return false;
  recorded->push_back(*at);
  // The archives inside it: their paths go on from "NAME/".
  const std::string inside = name + "/";
  for (at = std::lower_bound(old_archives_.begin(), old_archives_.end(), inside, by_path);
       at != old_archives_.end() && at->path.compare(0, inside.size(), inside) == 0; ++at)
    recorded->push_back(*at);
  return true;
}

DizRow Recorder::DizOf(Directory* dir, const FindRecord& entry,
                       const std::optional<FileStamp>& stamp, RecordingCounts* counts) {
  DizRow row;
  const auto old = std::lower_bound(
      old_dizzes_.begin(), old_dizzes_.end(), entry.Name,
      [](const std::pair<std::string, DizRow>& diz, const std::string& name) {
        return diz.first < name;
      });
  if (stamp && old != old_dizzes_.end() && old->first == entry.Name &&
      old->second.stamp == stamp) {
    ++counts->diz_reused;
    return old->second;
  }
  row.stamp = stamp;
  // Opened and read as the search opens and reads it, so that a search
  // of the catalog is given the same bytes.
  const std::optional<ArchiveKind> kind = DizArchiveKind(entry.Name);
  std::unique_ptr<RandomAccessFile> source;
  if (kind && dir->OpenListedFile(entry.Name, entry.Size, &source) == kDosOk)
    row.found = ReadArchiveDiz(*kind, source.get(), &diz_buffer_, &row.bytes);
  if (!row.found) row.bytes.clear();
  ++counts->diz_read;
  return row;
}

int Recorder::ReopenLevel(std::vector<Level>* levels) {
  if (levels->back().dir != nullptr) return kDosOk;
  // From the nearest level held open, down through the names between.
  size_t open = levels->size() - 1;
  while (open > 0 && (*levels)[open].dir == nullptr) --open;
  std::unique_ptr<Directory> step;
  Directory* at = (*levels)[open].dir.get();
  for (size_t i = open + 1; i < levels->size(); ++i) {
    std::unique_ptr<Directory> next;
    const int code = at->OpenSubdirectory((*levels)[i].name, &next);
    if (code != kDosOk) return code;
    step = std::move(next);
    at = step.get();
  }
  levels->back().dir = std::move(step);
  return kDosOk;
}

RecordResult Recorder::Record(const std::string& root_path, RecordingCounts* counts) {
  *counts = RecordingCounts();
  const std::string root = TreePath(root_path);
  std::unique_ptr<Directory> top;
  if (root.empty() || fs_->OpenDirectory(root, &top) != kDosOk)
    return RecordResult::kUnreadable;
  const uint64_t device = top->Device();
  if (!store_->Begin()) return RecordResult::kCatalogFault;

  // What the catalog held under root goes once the new recording is in;
  // until then it is read for the files that did not change.
  std::vector<int64_t> replaced_trees;
  std::optional<int64_t> old_top;
  // The tree recorded at root before is recorded again in place.
  int64_t same_tree = 0;
  // A tree that holds root gets the new recording in root's place.
  int64_t host_tree = 0;
  std::optional<int64_t> host_parent;
  std::string host_name;
  size_t host_length = 0;
  for (const TreeRow& tree : store_->Trees()) {
    if (PathHolds(root, tree.root)) {
      if (tree.root == root) {
        same_tree = tree.id;
        old_top = tree.top;
      } else {
        replaced_trees.push_back(tree.id);
      }
      continue;
    }
    if (!PathHolds(tree.root, root) || tree.root.size() < host_length) continue;
    // root lies inside this tree: found when every directory on the way
    // was recorded.
    int64_t at = tree.top;
    std::optional<int64_t> parent;
    const std::vector<std::string> parts = ComponentsBelow(tree.root, root);
    bool found = true;
    for (const std::string& part : parts) {
      parent = at;
      if (!store_->FindChild(at, part, &at)) {
        found = false;
        break;
      }
    }
    if (!found) continue;
    host_tree = tree.id;
    host_parent = parent;
    host_name = parts.back();
    host_length = tree.root.size();
    old_top = at;
  }
  auto fail = [this] {
    store_->Rollback();
    return RecordResult::kCatalogFault;
  };

  int64_t tree = host_tree;
  if (tree == 0 && same_tree != 0) {
    tree = same_tree;
    if (!store_->SetTreeFixed(tree, fixed_drive_)) return fail();
  } else if (tree == 0) {
    tree = store_->AddTree(root, fixed_drive_);
    if (tree == 0) return fail();
  }
  // Unchanged directories keep their rows; the directories written now
  // make one segment of the index.
  segment_directories_ = 0;
  GramPostings postings;
  if (!store_->BeginSegment()) return fail();
  std::vector<Level> levels(1);
  levels[0].inode = top->Inode();
  if (!RecordDirectory(std::move(top), tree, host_parent,
                       host_tree ? host_name : root, old_top, counts, &levels[0],
                       &postings))
    return fail();
  if (host_tree == 0 && !store_->SetTreeTop(tree, levels[0].id)) return fail();

  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.subdirectories.size()) {
      // Old subdirectories not met again (removed, renamed, moved, now a
      // link or unreadable) go, with everything below them.
      for (size_t i = 0; i < level.old_children.size(); ++i)
        if (!level.old_kept[i] && store_->DeleteSubtree(level.old_children[i].second) == 0)
          return fail();
      levels.pop_back();
      continue;
    }
    const std::string name = level.subdirectories[level.next++];
    std::unique_ptr<Directory> dir;
    int code = ReopenLevel(&levels);
    if (code == kDosOk) code = level.dir->OpenSubdirectory(name, &dir);
    // A link, or a directory gone meanwhile, the walk passes over in
    // silence, as it does one on another file system.
    if (code == kDosPathNotFound || (code == kDosOk && dir->Device() != device)) continue;
    // Nor does it enter a directory already on the way down (a bind mount
    // of a directory inside itself).
    const uint64_t inode = code == kDosOk ? dir->Inode() : 0;
    if (inode != 0 && std::any_of(levels.begin(), levels.end(), [inode](const Level& above) {
          return above.inode == inode;
        }))
      continue;
    std::optional<int64_t> old_id;
    const auto old_child = std::lower_bound(
        level.old_children.begin(), level.old_children.end(), name,
        [](const std::pair<std::string, int64_t>& child, const std::string& key) {
          return child.first < key;
        });
    if (old_child != level.old_children.end() && old_child->first == name)
      old_id = old_child->second;
    if (code != kDosOk) {
      // Reported by every search that reaches it. An old row that says
      // the same stays; any other goes with what is below it.
      ++counts->directories;
      DirectoryRow row;
      row.open_code = code;
      row.noisy = kNoisyAlways;
      DirectoryRow old;
      if (old_id && store_->LoadDirectory(*old_id, &old) && SameRecording(row, old)) {
        level.old_kept[size_t(old_child - level.old_children.begin())] = true;
        continue;
      }
      if (store_->AddDirectory(tree, level.id, name, row) == 0) return fail();
      ++segment_directories_;
      continue;
    }
    if (old_id) level.old_kept[size_t(old_child - level.old_children.begin())] = true;
    const int64_t parent = level.id;
    Level next;
    if (!RecordDirectory(std::move(dir), tree, parent, name, old_id, counts, &next,
                         &postings))
      return fail();
    next.inode = inode;
    next.name = name;
    levels.push_back(std::move(next));
    // A deep tree holds only some of its levels open: every kKeptStep-th
    // and the last kKeptStep; the others are opened again from the one
    // kept above them when their next subdirectory is due.
    const size_t spare = levels.size() - 1 - kKeptStep;
    if (levels.size() > kKeptStep + 1 && spare % kKeptStep != 0) levels[spare].dir.reset();
  }

  if (!store_->EndSegment(postings, segment_directories_)) return fail();
  for (int64_t old : replaced_trees)
    if (!store_->DeleteTree(old)) return fail();
  if (!store_->MergeSmallSegments()) return fail();
  if (host_tree == 0 && !store_->MoveTreeLast(tree)) return fail();
  if (store_->failed() || !store_->Commit()) return fail();
  return RecordResult::kRecorded;
}

bool Recorder::Drop(const std::string& root_path, int64_t* dropped) {
  *dropped = 0;
  const std::string root = TreePath(root_path);
  if (!store_->Begin()) return false;
  for (const TreeRow& tree : store_->Trees()) {
    if (PathHolds(root, tree.root)) {
      *dropped += store_->DeleteSubtree(tree.top);
      if (!store_->DeleteTree(tree.id)) break;
      continue;
    }
    if (!PathHolds(tree.root, root)) continue;
    int64_t at = tree.top;
    bool found = true;
    for (const std::string& part : ComponentsBelow(tree.root, root)) {
      if (!store_->FindChild(at, part, &at)) {
        found = false;
        break;
      }
    }
    if (found) *dropped += store_->DeleteSubtree(at);
  }
  if (store_->failed() || !store_->Commit()) {
    store_->Rollback();
    return false;
  }
  return true;
}

}  // namespace kestra
