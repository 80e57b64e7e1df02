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
/// list must not change while the index is in use.
class NameIndex {
 public:
  /// Indexes the records of list by their exact names. The index by names
  /// without regard to case is made on the first look-up that needs it.
  explicit NameIndex(FileList* list);

  /// The record named name exactly; else the first record in list order
  /// whose name equals name without regard to the case of A-Z; else
  /// nullptr.
  FileRecord* Find(std::string_view name);

 private:
  using Table = std::vector<int32_t>;  // record indexes, -1 for a free slot
  void Build(bool caseless, Table* table) const;
  int32_t Lookup(const Table& table, bool caseless, std::string_view name) const;

  FileList* list_;
  size_t mask_ = 0;
  Table exact_;
  Table caseless_;
};

}  // namespace kestra

#endif  // KESTRA_LIBRARY_NAME_INDEX_H_
