// A FileSystem that remembers the last directory listing it handed out,
// so that one load of a directory reads the directory only once.
#ifndef KESTRA_LIBRARY_LISTING_CACHE_H_
#define KESTRA_LIBRARY_LISTING_CACHE_H_

#include <string>
#include <string_view>
#include <vector>

#include "library/platform/forwarding_file_system.h"

namespace kestra {

/// Passes every operation on to another FileSystem, except that listing
/// the same directory text again gives the entries of the first listing.
/// Any operation that changes the file system or the current directory
/// forgets the listing. Meant to live for one operation only.
class ListingCache : public ForwardingFileSystem {
 public:
  explicit ListingCache(FileSystem* fs) : ForwardingFileSystem(fs) {}

  int ListDirectory(const std::string& dir,
                    std::vector<FindRecord>* entries) override;
  /// Names come from the kept listing, so looking a name up costs no
  /// second read of the directory.
  int ListNames(const std::string& dir, std::vector<std::string>* names) override {
    return FileSystem::ListNames(dir, names);
  }
  int ChangeDirectory(const std::string& path) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int SetAttributes(const std::string& path, uint8_t attr) override;
  int WriteFileDurably(const std::string& path, std::string_view contents,
                       int permissions, WriteFailure* failure) override;
  int ReplaceFile(const std::string& from, const std::string& to) override;

 private:
  void Forget();

  bool cached_ = false;
  std::string dir_;
  int code_ = kDosOk;
  std::vector<FindRecord> entries_;
};

}  // namespace kestra

#endif  // KESTRA_LIBRARY_LISTING_CACHE_H_
