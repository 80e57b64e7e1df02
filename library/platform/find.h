// Directory search in the manner of DOS find first / find next: one
// directory, a name pattern and an attribute mask.
#ifndef KESTRA_LIBRARY_PLATFORM_FIND_H_
#define KESTRA_LIBRARY_PLATFORM_FIND_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "library/platform/dos_types.h"
#include "library/platform/file_system.h"

namespace kestra {

/// Attribute masks the programs search with.
enum : uint8_t {
  kMaskSubdirectories = 0x17,
  kMaskArchives = 0x21,
  kMaskDescriptionFile = 0x22,
  kMaskFileList = 0x35,
  kMaskFileListHidden = 0x37,
};

/// Tells whether an entry with attributes attr is found under mask: an
/// entry that is hidden, system or a directory is found only when the mask
/// holds that bit; volume labels are never found.
bool AttributesMatchMask(uint8_t attr, uint8_t mask);

/// One directory search. FindFirst reads the directory once; FindNext hands
/// over the matching entries in the directory's order.
class DirectorySearch {
 public:
  explicit DirectorySearch(FileSystem* fs) : fs_(fs) {}

  /// Starts a search. spec is a pattern with an optional directory part
  /// ("*.*", "sub/*.zip", "/tmp/x/????????.ZIP"). Fills found and returns
  /// kDosOk for the first match, kDosNoMoreFiles when nothing matches, or
  /// the code of the failure (kDosPathNotFound, kDosNotReady, ...).
  int FindFirst(const std::string& spec, uint8_t mask, FindRecord* found);

  /// The next match: kDosOk, or kDosNoMoreFiles at the end.
  int FindNext(FindRecord* found);

 private:
  FileSystem* fs_;
  std::string pattern_;
  uint8_t mask_ = 0;
  std::vector<FindRecord> entries_;
  size_t next_ = 0;
};

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_FIND_H_
