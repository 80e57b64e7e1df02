// A FileSystem that remembers the last directory listing it handed out,
// so that one load of a directory reads the directory only once.
#ifndef KESTRA_LIBRARY_LISTING_CACHE_H_
#define KESTRA_LIBRARY_LISTING_CACHE_H_

#include <string>
#include <vector>

#include "library/platform/file_system.h"

namespace kestra {

/// Passes every operation on to another FileSystem, except that listing
/// the same directory text again gives the entries of the first listing.
/// Any operation that changes the file system or the current directory
/// forgets the listing. Meant to live for one operation only.
class ListingCache : public FileSystem {
 public:
  explicit ListingCache(FileSystem* fs) : fs_(fs) {}

  int ListDirectory(const std::string& dir,
                    std::vector<FindRecord>* entries) override;
  int Stat(const std::string& path, FindRecord* record) override {
    return fs_->Stat(path, record);
  }
  std::string CurrentDirectory() override { return fs_->CurrentDirectory(); }
  int ChangeDirectory(const std::string& path) override;
  int ReadFile(const std::string& path, std::string* contents) override {
    return fs_->ReadFile(path, contents);
  }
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

 private:
  void Forget();

  FileSystem* fs_;
  bool cached_ = false;
  std::string dir_;
  int code_ = kDosOk;
  std::vector<FindRecord> entries_;
};

}  // namespace kestra

#endif  // KESTRA_LIBRARY_LISTING_CACHE_H_
