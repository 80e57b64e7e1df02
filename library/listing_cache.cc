#include "library/listing_cache.h"

namespace kestra {

int ListingCache::ListDirectory(const std::string& dir,
                                std::vector<FindRecord>* entries) {
  if (!cached_ || dir != dir_) {
    Forget();
    code_ = fs_->ListDirectory(dir, &entries_);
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
  Forget();
  return fs_->ChangeDirectory(path);
}

int ListingCache::Rename(const std::string& from, const std::string& to) {
  Forget();
  return fs_->Rename(from, to);
}

int ListingCache::Remove(const std::string& path) {
  Forget();
  return fs_->Remove(path);
}

int ListingCache::SetAttributes(const std::string& path, uint8_t attr) {
  Forget();
  return fs_->SetAttributes(path, attr);
}

}  // namespace kestra
