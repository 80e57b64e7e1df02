// A directory that passes every operation on to another one, for tests
// that watch or change one operation and leave the rest as they are.
#ifndef KESTRA_TESTING_FORWARDING_DIRECTORY_H_
#define KESTRA_TESTING_FORWARDING_DIRECTORY_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "library/platform/directory.h"

namespace kestra {

/// Forwards every operation to dir, which must outlive it.
class ForwardingDirectory : public Directory {
 public:
  explicit ForwardingDirectory(Directory* dir) : dir_(dir) {}
  int List(ListingDetail detail, std::vector<FindRecord>* entries) override {
    return dir_->List(detail, entries);
  }
  int Stat(const std::string& name, FindRecord* record) override {
    return dir_->Stat(name, record);
  }
  int Size(const std::string& name, int64_t* size) override { return dir_->Size(name, size); }
  int Stamp(const std::string& name, FileStamp* stamp) override {
    return dir_->Stamp(name, stamp);
  }
  int ReadFile(const std::string& name, std::string* contents) override {
    return dir_->ReadFile(name, contents);
  }
  int OpenRandomAccess(const std::string& name,
                       std::unique_ptr<RandomAccessFile>* file) override {
    return dir_->OpenRandomAccess(name, file);
  }
  int OpenListedFile(const std::string& name, int64_t listed_size,
                     std::unique_ptr<RandomAccessFile>* file) override {
    return dir_->OpenListedFile(name, listed_size, file);
  }
  void Prefetch(const std::string& name, size_t bytes) override {
    dir_->Prefetch(name, bytes);
  }
  int OpenSubdirectory(const std::string& name,
                       std::unique_ptr<Directory>* dir) override {
    return dir_->OpenSubdirectory(name, dir);
  }
  uint64_t Device() const override { return dir_->Device(); }
  uint64_t Inode() const override { return dir_->Inode(); }

 private:
  Directory* dir_;
};

/// Passes every operation on to a directory and notes, in opened, the
/// name of each file opened.
class OpenRecordingDirectory : public ForwardingDirectory {
 public:
  OpenRecordingDirectory(Directory* dir, std::vector<std::string>* opened)
      : ForwardingDirectory(dir), opened_(opened) {}
  int OpenListedFile(const std::string& name, int64_t listed_size,
                     std::unique_ptr<RandomAccessFile>* file) override {
    opened_->push_back(name);
    return ForwardingDirectory::OpenListedFile(name, listed_size, file);
  }

 private:
  std::vector<std::string>* opened_;
};

}  // namespace kestra

#endif  // KESTRA_TESTING_FORWARDING_DIRECTORY_H_
