#include "library/platform/file_system.h"

#include "library/platform/paths.h"

namespace kestra {

namespace {

// A directory reached by its path through a file system: each name is
// joined to the path. What file systems without a handle of their own
// (the fake one of the tests) give.
class PathDirectory : public Directory {
 public:
  PathDirectory(FileSystem* fs, std::string path, uint64_t device)
      : fs_(fs), path_(std::move(path)), device_(device) {}

  int List(ListingDetail, std::vector<FindRecord>* entries) override {
    return fs_->ListDirectory(path_, entries);
  }
  int Stat(const std::string& name, FindRecord* record) override {
    return fs_->Stat(JoinPath(path_, name), record);
  }
  int ReadFile(const std::string& name, std::string* contents) override {
    return fs_->ReadFile(JoinPath(path_, name), contents);
  }
  int OpenRandomAccess(const std::string& name,
                       std::unique_ptr<RandomAccessFile>* file) override {
    return fs_->OpenRandomAccess(JoinPath(path_, name), file);
  }
  int OpenSubdirectory(const std::string& name,
                       std::unique_ptr<Directory>* dir) override {
    dir->reset();
    const std::string path = JoinPath(path_, name);
    if (const int code = fs_->OpenDirectory(path, dir); code != kDosOk) return code;
    if (fs_->IsRealDirectory(path)) return kDosOk;
    dir->reset();
    return kDosPathNotFound;
  }
  uint64_t Device() const override { return device_; }

 private:
  FileSystem* fs_;
  std::string path_;
  uint64_t device_;
};

}  // namespace

int FileSystem::OpenDirectory(const std::string& path,
                              std::unique_ptr<Directory>* dir) {
  dir->reset();
  FindRecord record;
  if (const int code = Stat(path, &record); code != kDosOk)
    return code == kDosFileNotFound ? kDosPathNotFound : code;
  if ((record.Attr & kAttrDirectory) == 0) return kDosPathNotFound;
  uint64_t device = 0;
  if (const int code = DeviceOf(path, &device); code != kDosOk) return code;
  *dir = std::make_unique<PathDirectory>(this, path, device);
  return kDosOk;
}

}  // namespace kestra
