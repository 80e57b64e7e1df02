#include "finder/directory_cache.h"

namespace kestra {

int DirectoryCache::ListDirectory(const std::string& dir,
                                  std::vector<FindRecord>* entries) {
  auto it = listings_.find(dir);
  if (it == listings_.end()) {
    std::pair<int, std::vector<FindRecord>> read;
    read.first = base()->ListDirectory(dir, &read.second);
    it = listings_.emplace(dir, std::move(read)).first;
  }
  *entries = it->second.second;
  return it->second.first;
}

int DirectoryCache::Stat(const std::string& path, FindRecord* record) {
  auto it = stats_.find(path);
  if (it == stats_.end() && path.find('/') == std::string::npos) {
    // A name the current directory's listing lacks does not exist (or its
    // status could not be read, which a listing also leaves out).
    auto here = listings_.find(".");
    if (here != listings_.end() && here->second.first == kDosOk) {
      bool listed = false;
      for (const FindRecord& entry : here->second.second)
        if (entry.Name == path) listed = true;
      if (!listed) return kDosFileNotFound;
    }
  }
  if (it == stats_.end()) {
    std::pair<int, FindRecord> read;
    read.first = base()->Stat(path, &read.second);
    it = stats_.emplace(path, std::move(read)).first;
  }
  *record = it->second.second;
  return it->second.first;
}

int DirectoryCache::ReadFile(const std::string& path, std::string* contents) {
  auto it = files_.find(path);
  if (it == files_.end()) {
    std::pair<int, std::string> read;
    read.first = base()->ReadFile(path, &read.second);
    it = files_.emplace(path, std::move(read)).first;
  }
  *contents = it->second.second;
  return it->second.first;
}

void DirectoryCache::Forget() {
  listings_.clear();
  stats_.clear();
  files_.clear();
}

int DirectoryCache::ChangeDirectory(const std::string& path) {
  Forget();
  return base()->ChangeDirectory(path);
}

int DirectoryCache::Rename(const std::string& from, const std::string& to) {
  Forget();
  return base()->Rename(from, to);
}

int DirectoryCache::Remove(const std::string& path) {
  Forget();
  return base()->Remove(path);
}

int DirectoryCache::SetAttributes(const std::string& path, uint8_t attr) {
  Forget();
  return base()->SetAttributes(path, attr);
}

int DirectoryCache::WriteFileDurably(const std::string& path,
                                     std::string_view contents, int permissions,
                                     WriteFailure* failure) {
  Forget();
  return base()->WriteFileDurably(path, contents, permissions, failure);
}

int DirectoryCache::ReplaceFile(const std::string& from, const std::string& to) {
  Forget();
  return base()->ReplaceFile(from, to);
}

}  // namespace kestra
