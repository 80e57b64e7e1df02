// A FileSystem that keeps what it read of one directory, so that the
// directory and its description file are read once for all patterns.
#ifndef KESTRA_FINDER_DIRECTORY_CACHE_H_
#define KESTRA_FINDER_DIRECTORY_CACHE_H_

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/platform/forwarding_file_system.h"

namespace kestra {

/// Passes every operation on to another FileSystem, except that listings,
/// status reads and file reads are answered from memory when asked again
/// for the same path text, and that the status of a bare name missing from
/// the kept listing of the current directory is "file not found" without
/// asking. Changing the current directory or the file system forgets
/// everything. Meant to live for one directory's visit.
class DirectoryCache : public ForwardingFileSystem {
 public:
  explicit DirectoryCache(FileSystem* fs) : ForwardingFileSystem(fs) {}

  int ListDirectory(const std::string& dir,
                    std::vector<FindRecord>* entries) override;
  /// Names come from the kept listing.
  int ListNames(const std::string& dir, std::vector<std::string>* names) override {
    return FileSystem::ListNames(dir, names);
  }
  int Stat(const std::string& path, FindRecord* record) override;
  int ChangeDirectory(const std::string& path) override;
  int ReadFile(const std::string& path, std::string* contents) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int SetAttributes(const std::string& path, uint8_t attr) override;
  int WriteFileDurably(const std::string& path, std::string_view contents,
                       int permissions, WriteFailure* failure) override;
  int ReplaceFile(const std::string& from, const std::string& to) override;

  /// Drops everything kept.
  void Forget();

 private:
  std::map<std::string, std::pair<int, std::vector<FindRecord>>> listings_;
  std::map<std::string, std::pair<int, FindRecord>> stats_;
  std::map<std::string, std::pair<int, std::string>> files_;
};

}  // namespace kestra

#endif  // KESTRA_FINDER_DIRECTORY_CACHE_H_
