#include "testing/counting_file_system.h"

#include "library/platform/paths.h"

namespace kestra {

void CountingFileSystem::Count(CallCount* count, const std::string& path) {
  ++count->total;
  ++count->by_path[NormalizePath(base()->CurrentDirectory(), path)];
}

int CountingFileSystem::ListDirectory(const std::string& dir,
                                      std::vector<FindRecord>* entries) {
  Count(&listings, dir);
  return base()->ListDirectory(dir, entries);
}

int CountingFileSystem::ListNames(const std::string& dir,
                                  std::vector<std::string>* names) {
  Count(&listings, dir);
  return base()->ListNames(dir, names);
}

int CountingFileSystem::Stat(const std::string& path, FindRecord* record) {
  Count(&stats, path);
  return base()->Stat(path, record);
}

int CountingFileSystem::ReadFile(const std::string& path, std::string* contents) {
  Count(&reads, path);
  return base()->ReadFile(path, contents);
}

}  // namespace kestra
