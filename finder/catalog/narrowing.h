// Which recorded directories a search of the catalog reads: the index
// names the candidates for its patterns and "-d" text; the directories
// the walk writes something for whatever matches (messages, warnings) are
// read too, and so is every directory above one of them, so that the walk
// reaches them in its own order. The others cannot add a line.
#ifndef KESTRA_FINDER_CATALOG_NARROWING_H_
#define KESTRA_FINDER_CATALOG_NARROWING_H_

#include <cstdint>
#include <optional>
#include <unordered_set>

namespace kestra {

class CatalogStore;
struct FinderOptions;

/// The directories a search with opts reads; nullopt when it reads every
/// one (its patterns or text narrow nothing, or the catalog is of a
/// layout without index). False when the catalog failed.
bool NarrowedDirectories(CatalogStore* store, const FinderOptions& opts,
                         std::optional<std::unordered_set<int64_t>>* needed);

}  // namespace kestra

#endif  // KESTRA_FINDER_CATALOG_NARROWING_H_
