// Finding the records of a file list by name, as the description file's
// lines name them.
#ifndef KESTRA_LIBRARY_NAME_INDEX_H_
#define KESTRA_LIBRARY_NAME_INDEX_H_

#include <cstdint>
#include <string_view>
#include <vector>

namespace kestra {

class FileList;
struct FileRecord;

/// An index of a list's records by full name (Name followed by Ext). The
/// list must not change while the index is in use, and its records' full
/// names must differ from each other, as a directory's entries do.
class NameIndex {
 public:
  /// An index of the records of list. A file written by a save names the
  /// records in list order, so the few records after the one found last
  /// are tried first. A short list is then searched in order; for a long
  /// one the tables by exact names and by names without regard to case
  /// are made together on the first look-up that needs them.
  explicit NameIndex(FileList* list);

  /// The record named name exactly; else the first record in list order
  /// whose name equals name without regard to the case of A-Z; else
  /// nullptr.
  FileRecord* Find(std::string_view name);

 private:
  // A record's index (-1 in a free slot) and bits of its name's hash that
  // the slot does not tell, so that most other names are passed over
  // without a look at their records.
  struct Slot {
    int32_t index = -1;
    uint32_t check = 0;
  };
  using Table = std::vector<Slot>;
  void Build();
  void Insert(Table* table, const FileRecord& rec, int32_t index, bool caseless) const;
  int32_t Lookup(const Table& table, bool caseless, std::string_view name) const;
  // The first record in list order named name (without regard to the case
  // of A-Z when caseless), or -1.
  int32_t SearchInOrder(bool caseless, std::string_view name) const;
  // The record named name exactly, tried from the one after the record
  // found last on, round to it; or -1.
  int32_t SearchOnward(std::string_view name) const;

  FileList* list_;
  size_t mask_ = 0;
  int32_t last_ = -1;  // the record found last, or -1
  bool built_ = false;
  Table exact_;
  Table caseless_;
};

}  // namespace kestra

#endif  // KESTRA_LIBRARY_NAME_INDEX_H_
