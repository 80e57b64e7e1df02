// The sorted list of one directory's entries with their descriptions, and
// the order it is sorted in.
#ifndef KESTRA_LIBRARY_FILE_LIST_H_
#define KESTRA_LIBRARY_FILE_LIST_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/descriptions/description_file.h"
#include "library/descriptions/file_record.h"
#include "library/settings/list_settings.h"
#include "library/platform/dos_types.h"
#include "library/platform/file_system.h"
#include "library/text/code_page.h"
#include "library/text/encoding_detection.h"
#include "library/text/text_codec.h"
#include "library/text/utf16.h"

namespace kestra {

class FileSystem;

/// The most records a list holds.
constexpr int kMaxListCapacity = 16380;

/// Values of FileList::Status.
enum : uint8_t {
  kListComplete = 0,     ///< every entry found is in the list
  kListTooManyFiles = 1, ///< the list filled up before the scan ended
  kListOutOfMemory = 2,  ///< memory ran out during the scan
};

/// Orders a before b by criterion (1-8; anything else sorts by name):
/// -1 when a is lower, 0 when equal, 1 when higher. A null record is lower
/// than any other. The entries "." and ".." are lower than everything
/// (either given as a gives -1), directories are lower than files in every
/// order, the text keys (name and extension, or extension and name for 2
/// and 6) compare by byte values, sizes and dates (YYYYMMDDhhmm) as
/// numbers with the text key deciding ties; 5 to 8 compare b with a.
int Compare(const FileRecord* a, const FileRecord* b, int criterion);

/// Tells whether a record is one of the entries "." and "..".
bool IsDotEntry(const FileRecord& rec);

/// Puts records into the order inserting them one by one into an empty
/// list would give: "." and ".." first in their given order, then the rest
/// by Compare, records that compare equal in reverse of their given order.
/// A list of up to 256 records needs no memory of its own. Returns false
/// when memory ran short on the way: the order is the same, reached by a
/// slower sort that needs no memory.
bool OrderAsInserted(std::vector<std::unique_ptr<FileRecord>>* records,
                     int criterion);

/// The description file of a directory read once for several lists of its
/// entries (in directory order): found at location, holding bytes when
/// read (else it gives no descriptions and is unreadable), its lines
/// matched to every entry a list of settings takes, as in that list's
/// order, however many there are. Throws std::bad_alloc when memory runs
/// out.
std::shared_ptr<const DescriptionFile> ReadEveryEntryDescriptions(
    const std::vector<FindRecord>& entries, const ListSettings& settings,
    const DescriptionFileLocation& location, std::string bytes, bool read);

/// The records of one directory scan, kept in Compare order, with a
/// capacity fixed when the list is made. The directory's description file
/// is DescFile, which the records take their descriptions from; an edited
/// description is the record's own.
class FileList {
 public:
  /// A list that scans through fs and sorts by settings.SortCriterion;
  /// settings.ShowHidden decides whether the scan includes hidden entries.
  FileList(FileSystem* fs, const ListSettings& settings);

  FileList(const FileList&) = delete;
  FileList& operator=(const FileList&) = delete;

  /// Empties the list and fills it anew. With an empty path the list stays
  /// empty and its capacity is limit (0 to 16,380). Otherwise the capacity
  /// is limit, or 16,380 when limit is 0 or beyond it, and the list takes
  /// the entries of the file system's current directory that match pattern
  /// (path itself is not used): hidden ones only with ShowHidden. Then the
  /// description file of the current directory is read into the records,
  /// unless the scan failed: a directory that cannot be listed (or memory
  /// ran out for its listing) sets FindError and leaves the list empty, so
  /// that it is never taken for an empty directory. Status tells whether the
  /// list is complete; a full list or lack of memory still keeps the
  /// records found and still reads the description file.
  void Init(const std::string& path, const std::string& pattern, int limit);

  /// Fills the list as Init does, from the entries of the directory read
  /// beforehand (in directory order, as FileSystem::ListDirectory gives
  /// them) and its description file: found at desc_file (as
  /// LocateDescriptionFile finds it among the entries), holding desc_bytes
  /// when desc_read (a file that could not be read gives no descriptions
  /// and marks the description file unreadable).
  void InitFromEntries(const std::vector<FindRecord>& entries,
                       const std::string& pattern, int limit,
                       const DescriptionFileLocation& desc_file,
                       std::string desc_bytes, bool desc_read);

  /// Fills the list as InitFromEntries does, taking the descriptions from
  /// desc_file, the directory's description file read once for several
  /// lists of its entries (ReadEveryEntryDescriptions): each record takes
  /// the line that describes its entry there, and the list refers to the
  /// file, which stays shared and unchanged.
  void InitFromEntries(const std::vector<FindRecord>& entries,
                       const std::string& pattern, int limit,
                       std::shared_ptr<const DescriptionFile> desc_file);

  /// Puts rec before the first record that does not compare lower than it.
  /// Returns false, and leaves rec with the caller, when the list is full.
  bool Insert(std::unique_ptr<FileRecord>* rec);

  /// Re-orders the list by settings.SortCriterion, as a list of capacity
  /// Count() into which the records are inserted in their present order.
  /// Every record keeps its texts; the description-file state stays.
  void Resort(const ListSettings& settings);

  /// Number of records.
  int Count() const { return int(records_.size()); }
  /// The record at index (0 to Count() - 1; any other index is a fault of
  /// the caller and ends the program).
  FileRecord* At(int index) { return records_.at(size_t(index)).get(); }
  const FileRecord* At(int index) const {
    return records_.at(size_t(index)).get();
  }
  /// The index of the first record for which test holds, or -1.
  int FirstThat(const std::function<bool(const FileRecord&)>& test) const;
  /// Removes and disposes of the record at index.
  void Free(int index);

  /// The sort order and display settings the list was made with.
  const ListSettings& settings() const { return settings_; }
  /// The file system the list scans.
  FileSystem* file_system() const { return fs_; }

  /// The list's own order of a and b: Compare by its sort criterion.
  int Compare(const FileRecord* a, const FileRecord* b) const {
    return kestra::Compare(a, b, settings_.SortCriterion);
  }

  uint8_t Status = kListComplete;  ///< kListComplete, kListTooManyFiles or kListOutOfMemory
  int Capacity = 0;                ///< number of records the list can hold
  int FindError = 0;  ///< the scan's failure code; 0 when it ran to its end

  /// The directory's description file as the scan found and read it: the
  /// records take their descriptions from its lines, and a save writes the
  /// file it names. The list's own, or one it shares with other lists of
  /// the same directory.
  const DescriptionFile& DescFile() const { return *desc_file_; }
  /// The description file the list reads itself, which a save updates
  /// with the file it wrote. It is the one DescFile gives unless the list
  /// shares another's (a list of the finder, never saved).
  DescriptionFile& OwnDescFile() { return own_desc_file_; }

  /// Reads the bytes of the description file for the records: the list's
  /// own file takes them, matched to the records' names in list order, and
  /// each record takes the line that describes it. Throws std::bad_alloc
  /// when memory runs out.
  void ReadDescriptions(std::string bytes);

 /// Empties the list: no records and nothing learnt from a description
  /// file, as a list just made. It keeps the room its records took.
  void Clear();

 private:
  // Takes the entries that match pattern and the list's mask, in the order
  // given, up to the capacity.
  void Scan(const std::vector<FindRecord>& entries, const std::string& pattern);
  /// A backup read in place of the description file counts as that file:
  /// its record is hidden, and leaves the list unless hidden entries are
  /// shown.
  void HideBackup(const std::string& name);

  FileSystem* fs_;
  ListSettings settings_;
  // The description file the list read itself; its room is kept when the
  // list is cleared.
  DescriptionFile own_desc_file_;
  // A description file read once for the directory that the list shares
  // with others, when it takes its descriptions from one.
  std::shared_ptr<const DescriptionFile> shared_desc_file_;
  // The file the records take their lines from: one of the two.
  const DescriptionFile* desc_file_ = &own_desc_file_;
  std::vector<std::unique_ptr<FileRecord>> records_;
  // Records the list held when it was cleared, which its next scan fills
  // again.
  std::vector<std::unique_ptr<FileRecord>> spare_records_;
};

}  // namespace kestra

#endif  // KESTRA_LIBRARY_FILE_LIST_H_
