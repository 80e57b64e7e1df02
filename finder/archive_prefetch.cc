/*
 * Asks dir to read ahead the first BlockReader::kFirstRead bytes of each archive the listing will
 * open, in directory order, up to kMaxPrefetchedArchives.
 */
#include "finder/archive_prefetch.h"

#include "finder/archives/block_reader.h"

namespace kestra {

size_t PrefetchArchives(Directory* dir, const std::vector<FindRecord>& entries,
                        const ArchiveListOptions& options) {
  // Members from a member source need no file read, so nothing is asked.
  if (options.members != nullptr) return 0;
  size_t asked = 0;
  for (const FindRecord& entry : entries) {
    if (asked == kMaxPrefetchedArchives) break;
    if (!ListedArchiveKind(entry, options)) continue;
    dir->Prefetch(entry.Name, BlockReader::kFirstRead);
    ++asked;
  }
  return asked;
}

}  // namespace kestra
