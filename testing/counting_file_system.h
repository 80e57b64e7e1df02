// A file-system wrapper for tests that counts the reads made through it.
#ifndef KESTRA_TESTING_COUNTING_FILE_SYSTEM_H_
#define KESTRA_TESTING_COUNTING_FILE_SYSTEM_H_

#include <map>
#include <string>
#include <vector>

#include "library/platform/forwarding_file_system.h"

namespace kestra {

/// How often one operation was called: in all, and for each absolute path.
struct CallCount {
  int total = 0;
  std::map<std::string, int> by_path;

  /// The calls for one absolute path.
  int At(const std::string& path) const {
    auto it = by_path.find(path);
    return it == by_path.end() ? 0 : it->second;
  }
};

/// Passes every operation to the file system it wraps, and counts the
/// directory listings (ListDirectory and ListNames alike), status reads
/// and file reads that go through it. Relative paths are counted under
/// their absolute form, taken against the wrapped current directory.
class CountingFileSystem : public ForwardingFileSystem {
 public:
  explicit CountingFileSystem(FileSystem* fs) : ForwardingFileSystem(fs) {}

  int ListDirectory(const std::string& dir,
                    std::vector<FindRecord>* entries) override;
  int ListNames(const std::string& dir, std::vector<std::string>* names) override;
  int Stat(const std::string& path, FindRecord* record) override;
  int ReadFile(const std::string& path, std::string* contents) override;

  CallCount listings;
  CallCount stats;
  CallCount reads;

 private:
  void Count(CallCount* count, const std::string& path);
};

}  // namespace kestra

#endif  // KESTRA_TESTING_COUNTING_FILE_SYSTEM_H_
