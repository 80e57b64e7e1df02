// A FileSystem that keeps what it read of one directory, so that the
// directory and its description file are read once for all patterns.
#ifndef KESTRA_FINDER_DIRECTORY_CACHE_H_
#define KESTRA_FINDER_DIRECTORY_CACHE_H_

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "library/platform/file_system.h"

namespace kestra {

/// Passes every operation on to another FileSystem, except that listings,
/// status reads and file reads are answered from memory when asked again
/// for the same path text, and that the status of a bare name missing from
/// the kept listing of the current directory is "file not found" without
/// asking. Changing the current directory or the file system forgets
/// everything. Meant to live for one directory's visit.
class DirectoryCache : public FileSystem {
 public:
  explicit DirectoryCache(FileSystem* fs) : fs_(fs) {}

  int ListDirectory(const std::string& dir,
                    std::vector<FindRecord>* entries) override;
  int Stat(const std::string& path, FindRecord* record) override;
  std::string CurrentDirectory() override { return fs_->CurrentDirectory(); }
  int ChangeDirectory(const std::string& path) override;
  int ReadFile(const std::string& path, std::string* contents) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int SetAttributes(const std::string& path, uint8_t attr) override;
  int FreeSpace(const std::string& path, FreeSpaceInfo* info) override {
    return fs_->FreeSpace(path, info);
  }
  int DeviceOf(const std::string& path, uint64_t* device) override {
    return fs_->DeviceOf(path, device);
  }
  bool IsRealDirectory(const std::string& path) override {
    return fs_->IsRealDirectory(path);
  }

  /// Drops everything kept.
  void Forget();

 private:
  FileSystem* fs_;
  std::map<std::string, std::pair<int, std::vector<FindRecord>>> listings_;
  std::map<std::string, std::pair<int, FindRecord>> stats_;
  std::map<std::string, std::pair<int, std::string>> files_;
};

}  // namespace kestra

#endif  // KESTRA_FINDER_DIRECTORY_CACHE_H_
