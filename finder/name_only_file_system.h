// A file system whose directory listings skip the status of each entry,
// for runs that show and select entries by name and type alone.
#ifndef KESTRA_FINDER_NAME_ONLY_FILE_SYSTEM_H_
#define KESTRA_FINDER_NAME_ONLY_FILE_SYSTEM_H_

#include <cstdint>
#include <string>
#include <vector>

#include "library/platform/real_file_system.h"

namespace kestra {

/// RealFileSystem, except that ListDirectory takes each entry's type from
/// the directory itself and reads no status where that type is known: a
/// directory gets the directory bit, size 0 and time 0; a file gets no
/// read-only bit, size 0 and time 0. The hidden bit comes from the name as
/// always. Symbolic links and entries of unknown type are read whole
/// (following links; unreadable ones are left out). Good for a bare
/// listing sorted by name or extension without an attribute filter, which
/// uses nothing else.
///
/// A walk asks IsRealDirectory and then DeviceOf of each subdirectory; the
/// status read for the first answers the second when the path is the same.
class NameOnlyFileSystem : public RealFileSystem {
 public:
  int ListDirectory(const std::string& dir,
                    std::vector<FindRecord>* entries) override;
  bool IsRealDirectory(const std::string& path) override;
  int DeviceOf(const std::string& path, uint64_t* device) override;

 private:
  bool root_known_ = false;
  uint64_t root_device_ = 0;
  uint64_t root_inode_ = 0;
  std::string last_path_;     ///< the path IsRealDirectory read last
  uint64_t last_device_ = 0;  ///< its device
};

}  // namespace kestra

#endif  // KESTRA_FINDER_NAME_ONLY_FILE_SYSTEM_H_
