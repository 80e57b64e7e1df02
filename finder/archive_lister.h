// The place where the walk hands a directory's archives to the archive
// listers, and the read buffer they share.
#ifndef KESTRA_FINDER_ARCHIVE_LISTER_H_
#define KESTRA_FINDER_ARCHIVE_LISTER_H_

#include <cstddef>
#include <string>
#include <vector>

#include "library/platform/dos_types.h"

namespace kestra {

class Directory;
class Listing;
class Output;
struct FinderOptions;

/// The largest block of the archive read buffer.
constexpr size_t kMaxArchiveBufferSize = 65500;

/// The one block through which archives are read, for the whole run.
struct ArchiveBuffer {
  /// Allocates a block of size bytes (at most kMaxArchiveBufferSize);
  /// false when the memory cannot be had.
  bool Allocate(size_t size);
  /// Gives the block back.
  void Release();

  std::vector<unsigned char> block;  ///< BufferSize bytes
  size_t BufferSize = 0;             ///< 0 when not allocated
};

/// What the walk hands over for one directory: the directory, opened,
/// and the entries it read of it, so finding the archives costs no second
/// directory read.
struct ArchiveVisit {
  Directory* dir;
  /// The directory's entries in directory order; the archive files among
  /// them carry their status.
  const std::vector<FindRecord>* entries;
  std::string directory;  ///< as headings show it, no trailing "/"; "" for "/"
  const std::vector<std::string>* patterns;  ///< the run's 1 to 6 patterns
  const FinderOptions* options;
  Listing* listing;       ///< counters and BareListing
  Output* out;            ///< lines and pager steps
  ArchiveBuffer* buffer;  ///< allocated when any archive kind is on
};

/// Lists the members of a directory's archives. The walk calls
/// StartDirectory when it begins a directory, and ListArchives once per
/// directory after the entries of every pattern and before the directory
/// total, only when at least one archive kind is switched on.
class ArchiveLister {
 public:
  virtual ~ArchiveLister() = default;
  /// A new directory begins: forget the archive names shown.
  virtual void StartDirectory() {}
  /// Lists the archives of visit.directory, kinds in the order LZH, ZIP,
  /// ARJ, each only when its switch in visit.options is on.
  virtual void ListArchives(const ArchiveVisit& visit) = 0;
};

/// The lister used until the archive readers exist: lists nothing.
class NoArchiveLister : public ArchiveLister {
 public:
  void ListArchives(const ArchiveVisit&) override {}
};

}  // namespace kestra

#endif  // KESTRA_FINDER_ARCHIVE_LISTER_H_
