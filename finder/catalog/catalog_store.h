// The catalog's database: its layout, the check that a file is a catalog
// before anything is written to it, and the rows the recording writes and
// the search reads. Directories form trees by parent and name; each holds
// its entries, its description file's bytes and its archives' members as
// the walk read them.
#ifndef KESTRA_FINDER_CATALOG_CATALOG_STORE_H_
#define KESTRA_FINDER_CATALOG_CATALOG_STORE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "finder/archives/archive_member.h"
#include "finder/catalog/gram_index.h"
#include "finder/catalog/sqlite_db.h"
#include "library/platform/directory.h"

namespace kestra {

class GramPostings;

/// The mark of a catalog file: SQLite's application id ("KSTC")...
constexpr int64_t kCatalogApplicationId = 0x4B535443;
/// ...and the layout's version in its user version. Version 1 held no
/// FILE_ID.DIZ bytes, version 2 no narrowing index and no drive kind of
/// its trees; recording into such a catalog brings it to this layout, the
/// index made from what it holds.
constexpr int64_t kCatalogLayoutVersion = 3;
/// The first layout with the narrowing index.
constexpr int64_t kCatalogIndexVersion = 3;

/// How opening a catalog went.
enum class CatalogOpen {
  kOk,
  kMissing,      ///< no file (only when opened for searching)
  kNotCatalog,   ///< not a catalog, or damaged: never written
  kNewer,        ///< a layout this version does not know
  kCannotMake,   ///< the file or its folder could not be made
};

/// Why the walk writes something for a directory whatever a search
/// matches: kNoisyAlways (it or its description file cannot be read, or is
/// too large for a file list), or messages of its archives of a kind,
/// written when that kind is searched: NoisyKindBit(kind).
constexpr int kNoisyAlways = 1;
constexpr int NoisyKindBit(ArchiveKind kind) { return 2 << int(kind); }

/// One recorded tree.
struct TreeRow {
  int64_t id = 0;
  std::string root;  ///< absolute, without trailing "/" ("/" for the root)
  int64_t top = 0;   ///< its top directory
  /// It was recorded from a fixed drive; unknown in an older catalog.
  std::optional<bool> fixed;
};

/// One recorded directory.
struct DirectoryRow {
  int64_t id = 0;
  int64_t tree = 0;
  int open_code = 0;   ///< opening it failed with this code (entries empty)
  int list_code = 0;   ///< listing it failed with this code
  std::string entries;  ///< EncodeEntries of its entries, in order
  /// Its description file: name (empty for none), how reading it went,
  /// its bytes and its stamp when read.
  std::string desc_name;
  int desc_code = 0;
  std::string desc_bytes;
  std::optional<FileStamp> desc_stamp;
  /// What the walk writes for it whatever a search matches, as
  /// NoisyBits (only written, never read back into a row).
  int noisy = 0;
  /// The segment of the index that holds its grams (only read back).
  std::optional<int64_t> seg;
};

/// Whether a and b hold the same recording of a directory (its id, tree,
/// noisy bits and segment aside: those follow from where and how it is
/// stored).
bool SameRecording(const DirectoryRow& a, const DirectoryRow& b);

/// One recorded archive of a directory.
struct ArchiveRow {
  int outcome = 0;      ///< ArchiveReadOutcome
  std::string members;  ///< ArchiveRecording's blob
  std::optional<FileStamp> stamp;
};

/// The FILE_ID.DIZ of one archive file of a directory, as the recording
/// read it: found tells whether it had one.
struct DizRow {
  bool found = false;
  std::string bytes;
  std::optional<FileStamp> stamp;
};

inline bool operator==(const ArchiveRow& a, const ArchiveRow& b) {
  return a.outcome == b.outcome && a.stamp == b.stamp && a.members == b.members;
}
inline bool operator==(const DizRow& a, const DizRow& b) {
  return a.found == b.found && a.stamp == b.stamp && a.bytes == b.bytes;
}

/// One recorded archive by the path the listing names it by: a file's
/// name, or the path of an archive inside it.
struct RecordedArchive {
  std::string path;
  ArchiveRow row;
  bool operator==(const RecordedArchive&) const = default;
};

/// A catalog file, open for searching or for recording.
class CatalogStore {
 public:
  /// Opens path, a file that exists or not, for reading only; a missing
  /// one is kMissing.
  CatalogOpen OpenForSearch(const std::string& path, bool exists);
  /// Opens path for recording: an existing file is first opened read-only
  /// and its mark and integrity checked, and only then opened for writing;
  /// a missing one is made with the layout.
  CatalogOpen OpenForRecording(const std::string& path, bool exists);

  /// Any statement failed since the catalog was opened: it is damaged.
  bool failed() const { return failed_; }
  /// A row read did not hold together: the catalog is damaged.
  void MarkFailed() { failed_ = true; }

  // Reading.
  std::vector<TreeRow> Trees();
  /// The child directory name of parent; false when there is none.
  bool FindChild(int64_t parent, std::string_view name, int64_t* child);
  bool LoadDirectory(int64_t id, DirectoryRow* row);
  bool LoadArchive(int64_t dir, std::string_view name, ArchiveRow* row);
  /// The DIZ row of archive file name of dir; false when none was
  /// recorded (always so in a catalog of the first layout).
  bool LoadDiz(int64_t dir, std::string_view name, DizRow* row);
  /// Every archive recorded in dir, ordered by path (bytes); false when a
  /// statement failed.
  bool LoadArchivesOf(int64_t dir, std::vector<RecordedArchive>* archives);
  /// Every DIZ row of dir with its archive's name, ordered by name.
  bool LoadDizzesOf(int64_t dir, std::vector<std::pair<std::string, DizRow>>* dizzes);
  /// The child directories of parent as (name, id), ordered by name
  /// (bytes).
  bool LoadChildren(int64_t parent, std::vector<std::pair<std::string, int64_t>>* children);

  // The narrowing index.
  /// Whether the catalog has the index (an older layout has none).
  bool HasIndex() const { return version_ >= kCatalogIndexVersion; }
  /// Appends the directories under gram, of every segment, to ids (not
  /// sorted across segments); false when a statement failed or a list
  /// was malformed (the catalog is then marked failed).
  bool LoadPostings(Gram gram, std::vector<int64_t>* ids);
  /// The directories the walk writes something for whatever matches,
  /// when it searches the archive kinds of mask (NoisyBits).
  bool NoisyDirectories(int mask, std::vector<int64_t>* ids);
  /// The parent of directory id; false when it has none or no such
  /// directory is recorded.
  bool ParentOf(int64_t id, int64_t* parent);

  // Writing, inside a transaction.
  bool Begin();
  bool Commit();
  void Rollback();
  /// A new tree at root, last in recording order; its top is set later.
  /// fixed tells whether it lies on a fixed drive.
  int64_t AddTree(std::string_view root, bool fixed = false);
  /// Starts a segment of the index: the directories added from now on
  /// belong to it. Returns false when it cannot be made.
  bool BeginSegment();
  /// Stores the grams of the directories added or updated since
  /// BeginSegment, which were count directories; a segment of none goes.
  bool EndSegment(const GramPostings& postings, int64_t count);
  /// A recording that rewrites a few directories in place makes a small
  /// segment, and the segments they left keep listing them under their
  /// old grams: once more than kSmallSegmentsKept segments hold at most
  /// kSmallSegment directories each, their directories are indexed again
  /// into one, so that a search reads a bounded number of lists a gram.
  bool MergeSmallSegments();
  static constexpr int64_t kSmallSegment = 1024;
  static constexpr size_t kSmallSegmentsKept = 8;
  bool SetTreeTop(int64_t tree, int64_t top);
  /// Moves tree to the end of the recording order.
  bool MoveTreeLast(int64_t tree);
  int64_t AddDirectory(int64_t tree, std::optional<int64_t> parent,
                       std::string_view name, const DirectoryRow& row);
  /// Rewrites directory id in place (its tree, parent and name stay)
  /// and moves it to the segment being recorded; old is its row as
  /// loaded, whose segment has one directory fewer from now on.
  bool UpdateDirectory(int64_t id, const DirectoryRow& old, const DirectoryRow& row);
  /// Adds archive name of dir, or replaces the one of that name.
  bool AddArchive(int64_t dir, std::string_view name, const ArchiveRow& row);
  bool DeleteArchive(int64_t dir, std::string_view name);
  /// Adds the DIZ row of archive file name of dir, or replaces it.
  bool AddDiz(int64_t dir, std::string_view name, const DizRow& row);
  bool DeleteDiz(int64_t dir, std::string_view name);
  /// Deletes directory id and everything below it; returns how many
  /// directories went.
  int64_t DeleteSubtree(int64_t id);
  /// Deletes tree and every directory of it.
  bool DeleteTree(int64_t tree);
  /// Sets whether tree lies on a fixed drive.
  bool SetTreeFixed(int64_t tree, bool fixed);

 private:
  CatalogOpen CheckMark();
  bool MakeLayout();
  /// Brings a catalog of an older layout to this one.
  bool Upgrade();
  /// Makes the index of every directory the catalog holds (a catalog of
  /// an older layout).
  bool IndexEverything();
  /// Makes one new segment of the index of the directories select_sql
  /// gives (their ids, ascending), which move to it.
  bool IndexDirectories(const char* select_sql);
  /// Takes the directories about to be deleted away from their segments'
  /// live ones: select_sql gives (segment, count) rows, with key as its
  /// parameter when it has one. Drops the segments none is left of.
  bool ForgetSegmentDirectories(const char* select_sql, int64_t key);
  /// Takes count directories away from each segment of counts (segment,
  /// count), dropping those none is left of.
  bool LeaveSegments(const std::vector<std::pair<int64_t, int64_t>>& counts);
  SqliteStatement& Cached(int slot, const char* sql);
  bool Ok(bool ok) {
    if (!ok) failed_ = true;
    return ok;
  }

  SqliteDb db_;
  bool failed_ = false;
  /// The layout version of the open catalog.
  int64_t version_ = kCatalogLayoutVersion;
  /// The segment the directories being recorded belong to (0: none).
  int64_t segment_ = 0;
  /// How many directories moved from each older segment to segment_.
  std::vector<std::pair<int64_t, int64_t>> moved_;
  std::vector<SqliteStatement> cached_;
};

}  // namespace kestra

#endif  // KESTRA_FINDER_CATALOG_CATALOG_STORE_H_
