// Where the archive readers take their bytes from: a file opened for
// reading, or a block of memory for tests and fuzzing.
#ifndef KESTRA_FINDER_ARCHIVES_ARCHIVE_SOURCE_H_
#define KESTRA_FINDER_ARCHIVES_ARCHIVE_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestra {

/// Random access to the bytes of one archive of a fixed length.
class ArchiveSource {
 public:
  virtual ~ArchiveSource() = default;

  /// The archive's length in bytes, fixed when the source was opened.
  virtual uint64_t Length() const = 0;

  /// Reads up to count bytes from offset pos into out. Returns the number
  /// of bytes read (fewer than count only at the end of the archive), or -1
  /// when the read fails. Never reads beyond Length().
  virtual int64_t ReadAt(uint64_t pos, uint8_t* out, size_t count) = 0;
};

/// An archive held in memory; the bytes must outlive the source.
class MemoryArchiveSource : public ArchiveSource {
 public:
  explicit MemoryArchiveSource(std::string_view bytes) : bytes_(bytes) {}
  uint64_t Length() const override { return bytes_.size(); }
  int64_t ReadAt(uint64_t pos, uint8_t* out, size_t count) override;

 private:
  std::string_view bytes_;
};

/// An archive file opened read-only. Only regular files are opened, so
/// that no read can wait on a FIFO or a device.
class FileArchiveSource : public ArchiveSource {
 public:
  FileArchiveSource() = default;
  ~FileArchiveSource() override;
  FileArchiveSource(const FileArchiveSource&) = delete;
  FileArchiveSource& operator=(const FileArchiveSource&) = delete;

  /// Opens path and takes its length. Returns kDosOk, kDosFileNotFound,
  /// kDosAccessDenied (also for anything but a regular file) or another
  /// DOS error code. A source already open is closed first.
  int Open(const std::string& path);

  /// Closes the file; returns kDosOk or the code of the failure.
  int Close();

  uint64_t Length() const override { return length_; }
  int64_t ReadAt(uint64_t pos, uint8_t* out, size_t count) override;

 private:
  int fd_ = -1;
  uint64_t length_ = 0;
};

}  // namespace kestra

#endif  // KESTRA_FINDER_ARCHIVES_ARCHIVE_SOURCE_H_
