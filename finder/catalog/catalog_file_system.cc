#include "finder/catalog/catalog_file_system.h"

#include <algorithm>

#include "finder/catalog/record_codec.h"
#include "finder/catalog/recorder.h"
#include "library/text/diz_text.h"

namespace kestra {

namespace {

// The device number every recorded directory reports: a recorded tree is
// one file system, as the recording stayed on one.
constexpr uint64_t kRecordedDevice = 1;

// One recorded directory, loaded when it is first asked.
class CatalogDirectory : public Directory {
 public:
  /// needed, when not null, names the subdirectories that are entered.
  CatalogDirectory(CatalogStore* store, int64_t id,
                   const std::unordered_set<int64_t>* needed)
      : store_(store), id_(id), needed_(needed) {}

  int64_t id() const { return id_; }

  int List(ListingDetail detail, std::vector<FindRecord>* entries) override {
    // The entries come with their status whatever the detail asked: what
    // a search of names and types shows of them is the same.
    (void)detail;
    entries->clear();
    if (!Load()) return kDosGeneralFailure;
    if (row_.list_code != kDosOk) return row_.list_code;
    *entries = entries_;
    return kDosOk;
  }

  int Stat(const std::string& name, FindRecord* record) override {
    const FindRecord* found = Entry(name);
    if (found == nullptr) return kDosFileNotFound;
    *record = *found;
    return kDosOk;
  }

  int ReadFile(const std::string& name, std::string* contents) override {
    contents->clear();
    if (!Load()) return kDosGeneralFailure;
    if (row_.desc_name.empty() || name != row_.desc_name) return kDosAccessDenied;
    if (row_.desc_code != kDosOk) return row_.desc_code;
    *contents = row_.desc_bytes;
    return kDosOk;
  }

  int OpenRandomAccess(const std::string& name,
                       std::unique_ptr<RandomAccessFile>* file) override {
    // Archives' members come through the member source; no file's bytes
    // are recorded.
    (void)name;
    file->reset();
    return kDosAccessDenied;
  }

  int OpenSubdirectory(const std::string& name, std::unique_ptr<Directory>* dir) override {
    dir->reset();
    int64_t child = 0;
    // What the recording passed over (links, other file systems) is
    // passed over again.
    if (!store_->FindChild(id_, name, &child)) return kDosPathNotFound;
    // Nor is a directory entered that can add no line to the search.
    if (needed_ != nullptr && needed_->count(child) == 0) return kDosPathNotFound;
    auto opened = std::make_unique<CatalogDirectory>(store_, child, needed_);
    if (!opened->Load()) return kDosGeneralFailure;
    if (opened->row_.open_code != kDosOk) return opened->row_.open_code;
    *dir = std::move(opened);
    return kDosOk;
  }

  uint64_t Device() const override { return kRecordedDevice; }

  bool Load() {
    if (loaded_) return ok_;
    loaded_ = true;
    ok_ = store_->LoadDirectory(id_, &row_);
    if (ok_ && row_.open_code == kDosOk && row_.list_code == kDosOk &&
        !DecodeEntries(row_.entries, &entries_)) {
      ok_ = false;
      store_->MarkFailed();
    }
    row_.entries.clear();
    return ok_;
  }

  const DirectoryRow& row() const { return row_; }

 private:
  const FindRecord* Entry(const std::string& name) {
    if (!Load()) return nullptr;
    for (const FindRecord& entry : entries_)
      if (entry.Name == name) return &entry;
    return nullptr;
  }

  CatalogStore* store_;
  int64_t id_;
  const std::unordered_set<int64_t>* needed_;
  bool loaded_ = false;
  bool ok_ = false;
  DirectoryRow row_;
  std::vector<FindRecord> entries_;
};

}  // namespace

CatalogFileSystem::CatalogFileSystem(CatalogStore* store)
    : store_(store), members_(store), dizzes_(store), trees_(store->Trees()) {}

std::vector<std::string> CatalogFileSystem::Roots() {
  std::vector<std::string> roots;
  for (const TreeRow& tree : trees_) roots.push_back(tree.root);
  return roots;
}

int CatalogFileSystem::Find(const std::string& path, int64_t* id) {
  const std::string wanted = TreePath(path);
  // The tree with the longest root that holds the path.
  const TreeRow* holder = nullptr;
  for (const TreeRow& tree : trees_)
    if (PathHolds(tree.root, wanted) &&
        (holder == nullptr || tree.root.size() > holder->root.size()))
      holder = &tree;
  if (holder == nullptr) return kDosPathNotFound;
  int64_t at = holder->top;
  for (const std::string& part : ComponentsBelow(holder->root, wanted))
    if (!store_->FindChild(at, part, &at)) return kDosPathNotFound;
  *id = at;
  return kDosOk;
}

bool CatalogFileSystem::Holds(const std::string& path) {
  int64_t id = 0;
  return Find(path, &id) == kDosOk;
}

int CatalogFileSystem::OpenDirectory(const std::string& path,
                                     std::unique_ptr<Directory>* dir) {
  dir->reset();
  int64_t id = 0;
  const int code = Find(path, &id);
  if (code != kDosOk) return code;
  auto opened =
      std::make_unique<CatalogDirectory>(store_, id, needed_ ? &*needed_ : nullptr);
  if (!opened->Load()) return kDosGeneralFailure;
  if (opened->row().open_code != kDosOk) return opened->row().open_code;
  *dir = std::move(opened);
  return kDosOk;
}

int CatalogFileSystem::ListDirectory(const std::string& dir,
                                     std::vector<FindRecord>* entries) {
  std::unique_ptr<Directory> opened;
  const int code = OpenDirectory(dir, &opened);
  if (code != kDosOk) return code;
  return opened->List(ListingDetail::kFullStatus, entries);
}

int CatalogFileSystem::Stat(const std::string& path, FindRecord* record) {
  (void)path, (void)record;
  return kDosAccessDenied;
}

int CatalogFileSystem::ChangeDirectory(const std::string& path) {
  (void)path;
  return kDosAccessDenied;
}

int CatalogFileSystem::ReadFile(const std::string& path, std::string* contents) {
  (void)path;
  contents->clear();
  return kDosAccessDenied;
}

int CatalogFileSystem::Rename(const std::string& from, const std::string& to) {
  (void)from, (void)to;
  return kDosAccessDenied;
}

int CatalogFileSystem::Remove(const std::string& path) {
  (void)path;
  return kDosAccessDenied;
}

int CatalogFileSystem::SetAttributes(const std::string& path, uint8_t attr) {
  (void)path, (void)attr;
  return kDosAccessDenied;
}

int CatalogFileSystem::FreeSpace(const std::string& path, FreeSpaceInfo* info) {
  (void)path;
  *info = FreeSpaceInfo();
  return kDosOk;
}

int CatalogFileSystem::DeviceOf(const std::string& path, uint64_t* device) {
  (void)path;
  *device = kRecordedDevice;
  return kDosOk;
}

bool CatalogFileSystem::IsRealDirectory(const std::string& path) { return Holds(path); }

ArchiveReadOutcome CatalogFileSystem::Members::Read(Directory* dir, const std::string& path,
                                                    ArchiveKind kind, ArchiveVisitor* visitor) {
  (void)kind;
  // Only recorded directories reach here: the search walks nothing else.
  auto* recorded = dynamic_cast<CatalogDirectory*>(dir);
  // An archive of a kind the recording left out, or one inside another
  // that it did not look into, holds nothing.
  if (recorded == nullptr || !store_->LoadArchive(recorded->id(), path, &row_))
    return ArchiveReadOutcome::kNotRecorded;
  if (!ReplayArchive(row_.members, visitor)) store_->MarkFailed();
  switch (row_.outcome) {
    case int(ArchiveReadOutcome::kUnopenable):
      return ArchiveReadOutcome::kUnopenable;
    case int(ArchiveReadOutcome::kReadFailed):
      return ArchiveReadOutcome::kReadFailed;
    default:
      return ArchiveReadOutcome::kRead;
  }
}

bool CatalogFileSystem::Dizzes::Read(Directory* dir, const std::string& name,
                                     std::string* bytes) {
  bytes->clear();
  auto* recorded = dynamic_cast<CatalogDirectory*>(dir);
  DizRow row;
  if (recorded == nullptr || !store_->LoadDiz(recorded->id(), name, &row) || !row.found)
    return false;
  // A damaged or forged catalog holds no more than a reading gives.
  if (row.bytes.size() > kDizBytes) row.bytes.resize(kDizBytes);
  *bytes = std::move(row.bytes);
  return true;
}

}  // namespace kestra
