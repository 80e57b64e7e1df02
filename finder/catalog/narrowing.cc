#include "finder/catalog/narrowing.h"

#include <algorithm>
#include <vector>

#include "finder/catalog/catalog_store.h"
#include "finder/catalog/gram_index.h"
#include "finder/finder_options.h"

namespace kestra {

namespace {

// The directories that hold every gram of group: each gram's list read
// (all segments), the shortest first, each narrowing what is left.
bool HoldingAll(CatalogStore* store, const std::vector<Gram>& group,
                std::vector<int64_t>* found) {
  std::vector<std::vector<int64_t>> lists(group.size());
  for (size_t i = 0; i < group.size(); ++i) {
    if (!store->LoadPostings(group[i], &lists[i])) return false;
    // Each segment's list is ascending, and later segments mostly hold
    // later ids: the sort is often not needed.
    if (!std::is_sorted(lists[i].begin(), lists[i].end()))
      std::sort(lists[i].begin(), lists[i].end());
    lists[i].erase(std::unique(lists[i].begin(), lists[i].end()), lists[i].end());
  }
  std::sort(lists.begin(), lists.end(),
            [](const auto& a, const auto& b) { return a.size() < b.size(); });
  *found = std::move(lists[0]);
  std::vector<int64_t> both;
  for (size_t i = 1; i < lists.size() && !found->empty(); ++i) {
    both.clear();
    std::set_intersection(found->begin(), found->end(), lists[i].begin(), lists[i].end(),
                          std::back_inserter(both));
    found->swap(both);
  }
  return true;
}

}  // namespace

bool NarrowedDirectories(CatalogStore* store, const FinderOptions& opts,
                         std::optional<std::unordered_set<int64_t>>* needed) {
  needed->reset();
  if (!store->HasIndex()) return true;
  const GramQuery query = MakeGramQuery(opts);
  if (!query.narrows) return true;
  std::vector<int64_t> wanted;
  for (const std::vector<Gram>& group : query.groups) {
    std::vector<int64_t> found;
    if (!HoldingAll(store, group, &found)) return false;
    wanted.insert(wanted.end(), found.begin(), found.end());
  }
  // Archives' messages are written when their kind is searched.
  int mask = kNoisyAlways;
  const std::pair<bool, ArchiveKind> kinds[] = {
      {opts.SearchLzh, ArchiveKind::kLzh},       {opts.SearchZip, ArchiveKind::kZip},
      {opts.SearchArj, ArchiveKind::kArj},       {opts.SearchRar, ArchiveKind::kRar},
      {opts.SearchSevenZip, ArchiveKind::kSevenZip},
      {opts.SearchCabinet, ArchiveKind::kCabinet}, {opts.SearchArc, ArchiveKind::kArc},
      {opts.SearchTar, ArchiveKind::kTar},       {opts.SearchTar, ArchiveKind::kCompressedTar},
      {opts.SearchIso, ArchiveKind::kIso}};
  for (const auto& [searched, kind] : kinds)
    if (searched) mask |= NoisyKindBit(kind);
  if (!store->NoisyDirectories(mask, &wanted)) return false;
  // Each directory, and those above it up to one already taken.
  std::unordered_set<int64_t> taken;
  for (int64_t id : wanted) {
    int64_t at = id;
    while (taken.insert(at).second) {
      int64_t parent = 0;
      if (!store->ParentOf(at, &parent)) break;
      at = parent;
    }
  }
  if (store->failed()) return false;
  *needed = std::move(taken);
  return true;
}

}  // namespace kestra
