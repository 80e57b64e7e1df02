// Asking for the starts of a directory's archive files before they are
// listed. A listing opens and reads its archives one after another; on a
// cold cache each first read waits for the disk in turn. Asked for first,
// the starts of all of them are read at once, and the listing then finds
// them in memory.
#ifndef KESTRA_FINDER_ARCHIVE_PREFETCH_H_
#define KESTRA_FINDER_ARCHIVE_PREFETCH_H_

#include <cstddef>
#include <vector>

#include "finder/archives/archive_listing.h"
#include "library/platform/directory.h"
#include "library/platform/find.h"

namespace kestra {

/// The most archive files of one directory asked for at once: their
/// starts take a page of memory each until they are read.
constexpr size_t kMaxPrefetchedArchives = 256;

/// Asks dir for the first read's worth of each file among entries that
/// the archive listing under options would open (plain files whose names
/// give a kind searched), in directory order, at most
/// kMaxPrefetchedArchives of them. Nothing is asked when the archives'
/// members come from elsewhere than the files. Returns how many were
/// asked for.
size_t PrefetchArchives(Directory* dir, const std::vector<FindRecord>& entries,
                        const ArchiveListOptions& options);

}  // namespace kestra

#endif  // KESTRA_FINDER_ARCHIVE_PREFETCH_H_
