/*
 * Wraps another FileSystem and keeps the result of the last ListDirectory: the directory text, its
 * entries and its return code. A repeat call with the same text answers from these without reading
 * again. Each call that can change the file system or the current directory forgets the kept
 * listing first, then forwards the call.
 */
#include "library/listing_cache.h"

namespace kestra {

int ListingCache::ListDirectory(const std::string& dir,
                                std::vector<FindRecord>* entries) {
  // The match is on the text, so "." and "/d" are listed apart even when they name one directory.
  if (!cached_ || dir != dir_) {
    Forget();
    // The code is kept even when the read fails, so a failure is returned again without a second
    // read.
    code_ = base()->ListDirectory(dir, &entries_);
    dir_ = dir;
    cached_ = true;
  }
  *entries = entries_;
  return code_;
}

void ListingCache::Forget() {
  cached_ = false;
  dir_.clear();
  entries_.clear();
}

int ListingCache::ChangeDirectory(const std::string& path) {
  // Forgetting happens before the call and does not depend on its result, so even a failed change
  // drops the listing.
  Forget();
  return base()->ChangeDirectory(path);
}

int ListingCache::Rename(const std::string& from, const std::string& to) {
  Forget();
  return base()->Rename(from, to);
}

int ListingCache::Remove(const std::string& path) {
  Forget();
  return base()->Remove(path);
}

int ListingCache::SetAttributes(const std::string& path, uint8_t attr) {
  Forget();
  return base()->SetAttributes(path, attr);
}

int ListingCache::WriteFileDurably(const std::string& path,
                                   std::string_view contents, int permissions,
                                   WriteFailure* failure) {
  Forget();
  return base()->WriteFileDurably(path, contents, permissions, failure);
}

int ListingCache::ReplaceFile(const std::string& from, const std::string& to) {
  Forget();
  return base()->ReplaceFile(from, to);
}

}  // namespace kestra
