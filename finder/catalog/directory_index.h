// What the narrowing index holds of one recorded directory: the grams of
// its entries' and archive members' names and of its description texts
// (description file and FILE_ID.DIZ), and whether the walk writes
// something for it whatever a search matches (a message, a warning), so
// that a narrowed search reads it all the same.
#ifndef KESTRA_FINDER_CATALOG_DIRECTORY_INDEX_H_
#define KESTRA_FINDER_CATALOG_DIRECTORY_INDEX_H_

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "finder/catalog/catalog_store.h"
#include "finder/catalog/gram_index.h"
#include "library/platform/dos_types.h"

namespace kestra {

/// Gathers the index of one directory from what was recorded of it.
class DirectoryIndexer {
 public:
  /// Starts on the next directory.
  void Reset();
  /// The directory's row: how opening and listing it went, and its
  /// description file. entries are its decoded entries.
  void Directory(const DirectoryRow& row, const std::vector<FindRecord>& entries);
  /// One recorded archive of the directory, by the path the listing names
  /// it by (an archive inside one too).
  void Archive(std::string_view path, const ArchiveRow& row);
  /// The FILE_ID.DIZ of one of the directory's archive files.
  void Diz(const DizRow& row);

  /// The directory's grams, without repeats, in no order.
  std::vector<Gram>* grams();
  /// Why the walk writes something for the directory whatever matches
  /// (NoisyBits; 0 when it does not).
  int noisy() const { return noisy_; }

 private:
  std::vector<Gram> grams_;
  int noisy_ = 0;
  bool unique_ = false;
  /// One bit for each gram there can be, all clear between directories:
  /// repeats are dropped without a sort.
  std::vector<uint64_t> seen_;
};

/// The directories of one recording by gram, to be stored as one segment
/// of the index.
class GramPostings {
 public:
  /// Adds directory id (not added before) under its grams.
  void Add(int64_t id, const std::vector<Gram>& grams);
  /// Each gram's directories, encoded; calls write for each and stops
  /// when it returns false. Returns whether every write succeeded.
  template <typename Write>
  bool ForEach(Write write) const {
    std::string blob;
    std::vector<int64_t> sorted;
    for (const auto& [gram, ids] : lists_) {
      blob.clear();
      if (ascending_) {
        EncodePostings(ids, &blob);
      } else {
        sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        EncodePostings(sorted, &blob);
      }
      if (!write(gram, std::string_view(blob))) return false;
    }
    return true;
  }

 private:
  // The list of gram, made when missing.
  std::vector<int64_t>& ListOf(Gram gram);

  // Where each gram's list stands in lists_, which keeps the order in
  // which grams first came.
  std::unordered_map<Gram, size_t> places_;
  std::vector<std::pair<Gram, std::vector<int64_t>>> lists_;
  /// Every id was added above those before it (as new directories are):
  /// the lists need no sort. A recording that updates directories in
  /// place adds older ids among new ones.
  bool ascending_ = true;
  int64_t last_ = 0;
};

}  // namespace kestra

#endif  // KESTRA_FINDER_CATALOG_DIRECTORY_INDEX_H_
