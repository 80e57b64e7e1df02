// The recorded trees seen as a file system: a search walks them as it
// walks a disk, with the same reading, matching and writing, so that its
// lines are the walk's own. Directories, their entries and description
// files come from the catalog, and so do archives' members, through the
// listing's member source, and archives' FILE_ID.DIZ bytes.
#ifndef KESTRA_FINDER_CATALOG_CATALOG_FILE_SYSTEM_H_
#define KESTRA_FINDER_CATALOG_CATALOG_FILE_SYSTEM_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "finder/archives/archive_listing.h"
#include "finder/catalog/catalog_store.h"
#include "library/platform/file_system.h"

namespace kestra {

/// The recorded trees of a catalog, read-only. Only directories are
/// opened; the other operations of a file system refuse.
class CatalogFileSystem : public FileSystem {
 public:
  /// Reads store, which it does not own. Used by one thread.
  explicit CatalogFileSystem(CatalogStore* store);

  /// The recorded tree that holds path (absolute, with or without a
  /// trailing "/"), with the directory recorded at path; false when no
  /// tree holds it or it was not recorded.
  bool Holds(const std::string& path);

  /// The roots of the recorded trees, in recording order.
  std::vector<std::string> Roots();
  /// The recorded trees, in recording order.
  const std::vector<TreeRow>& Trees() const { return trees_; }

  /// Only the directories of needed are entered below a start directory
  /// (the others are passed over in silence, as a link is); nullopt
  /// enters every one.
  void Restrict(std::optional<std::unordered_set<int64_t>> needed) {
    needed_ = std::move(needed);
  }

  int OpenDirectory(const std::string& path, std::unique_ptr<Directory>* dir) override;

  int ListDirectory(const std::string& dir, std::vector<FindRecord>* entries) override;
  int Stat(const std::string& path, FindRecord* record) override;
  std::string CurrentDirectory() override { return std::string(); }
  int ChangeDirectory(const std::string& path) override;
  int ReadFile(const std::string& path, std::string* contents) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int SetAttributes(const std::string& path, uint8_t attr) override;
  int FreeSpace(const std::string& path, FreeSpaceInfo* info) override;
  int DeviceOf(const std::string& path, uint64_t* device) override;
  bool IsRealDirectory(const std::string& path) override;

  /// Where the listing takes recorded archives' members from.
  ArchiveMemberSource* members() { return &members_; }
  /// Where the search takes recorded archives' FILE_ID.DIZ bytes from.
  ArchiveDizSource* diz() { return &dizzes_; }

 private:
  class Members : public ArchiveMemberSource {
   public:
    explicit Members(CatalogStore* store) : store_(store) {}
    ArchiveReadOutcome Read(Directory* dir, const std::string& path, ArchiveKind kind,
                            ArchiveVisitor* visitor) override;

   private:
    CatalogStore* store_;
    ArchiveRow row_;
  };

  class Dizzes : public ArchiveDizSource {
   public:
    explicit Dizzes(CatalogStore* store) : store_(store) {}
    bool Read(Directory* dir, const std::string& name, std::string* bytes) override;

   private:
    CatalogStore* store_;
  };

  // The directory recorded at path: its id, or the code opening it gave.
  int Find(const std::string& path, int64_t* id);

  CatalogStore* store_;
  Members members_;
  Dizzes dizzes_;
  std::vector<TreeRow> trees_;
  std::optional<std::unordered_set<int64_t>> needed_;
};

}  // namespace kestra

#endif  // KESTRA_FINDER_CATALOG_CATALOG_FILE_SYSTEM_H_
