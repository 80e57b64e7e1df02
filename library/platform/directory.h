// One directory held open: its entries, their status, and the files and
// subdirectories in it, all reached relative to the directory itself, so
// that a walk goes to any depth whatever the length of its paths.
#ifndef KESTRA_LIBRARY_PLATFORM_DIRECTORY_H_
#define KESTRA_LIBRARY_PLATFORM_DIRECTORY_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/platform/dos_types.h"
#include "library/platform/random_access_file.h"

namespace kestra {

/// The largest file a whole-file read takes in (description and settings
/// files, the mount table). A larger file, such as a sparse one whose size
/// says terabytes, is refused with kDosOutOfMemory before any room is
/// made for it.
constexpr uint64_t kMaxReadFileSize = uint64_t{64} << 20;

/// What a directory listing reads of each entry.
enum class ListingDetail {
  /// The status of every entry (size, time, attributes), links followed.
  kFullStatus,
  /// Names and types only, taken from the directory itself: a directory
  /// gets the directory bit, a file no read-only bit; size and time are 0.
  /// The hidden bit comes from the name as always. Symbolic links and
  /// entries of unknown type are read whole (following links; unreadable
  /// ones are left out). Enough for a listing that shows and selects by
  /// name and type alone, at a fraction of the cost.
  kNamesAndTypes,
};

/// What tells one state of a file from another: a file rewritten, touched
/// or replaced since has another stamp.
struct FileStamp {
  int64_t size = 0;
  int64_t modified_ns = 0;  ///< modification time, nanoseconds since 1970
  int64_t changed_ns = 0;   ///< status-change time, nanoseconds since 1970
  bool operator==(const FileStamp&) const = default;
};

/// An open directory. Names are single entries of it, never paths. Every
/// operation answers with a DOS error code, as FileSystem does.
class Directory {
 public:
  virtual ~Directory() = default;

  /// Lists every entry as FileSystem::ListDirectory does: "." and ".."
  /// first (except in "/"), links followed, unreadable entries left out.
  /// One directory is listed by one thread at a time; its other
  /// operations may run on any number of threads at once.
  virtual int List(ListingDetail detail, std::vector<FindRecord>* entries) = 0;

  /// Lists as List(kFullStatus) does, and gives in stamps, one for each
  /// entry in the same order, its stamp taken from the status the listing
  /// read for it (none where it cannot tell one), so that a caller that
  /// needs both reads each status once.
  virtual int ListStamped(std::vector<FindRecord>* entries,
                          std::vector<std::optional<FileStamp>>* stamps) {
    stamps->clear();
    const int code = List(ListingDetail::kFullStatus, entries);
    if (code != kDosOk) return code;
    for (const FindRecord& entry : *entries) {
      FileStamp stamp;
      if (Stamp(entry.Name, &stamp) == kDosOk)
        stamps->push_back(stamp);
      else
        stamps->emplace_back();
    }
    return kDosOk;
  }

  /// The status of entry name (links followed); record->Name is name.
  virtual int Stat(const std::string& name, FindRecord* record) = 0;

  /// The size of entry name as Stat gives it (0 for a directory), for a
  /// caller that needs nothing else.
  virtual int Size(const std::string& name, int64_t* size) {
    FindRecord record;
    const int code = Stat(name, &record);
    if (code == kDosOk) *size = record.Size;
    return code;
  }

  /// The stamp of entry name (links followed). A directory that cannot
  /// tell one refuses with kDosAccessDenied.
  virtual int Stamp(const std::string& name, FileStamp* stamp) {
    (void)name, (void)stamp;
    return kDosAccessDenied;
  }

  /// Reads the whole regular file name, byte for byte; a file larger than
  /// kMaxReadFileSize gives kDosOutOfMemory.
  virtual int ReadFile(const std::string& name, std::string* contents) = 0;

  /// Opens the regular file name for reads at any offset.
  virtual int OpenRandomAccess(const std::string& name,
                               std::unique_ptr<RandomAccessFile>* file) = 0;

  /// Opens file name, which a listing of this directory gave as a file,
  /// for reads at any offset at the least cost: its status is not read
  /// here. listed_size is the size the listing read with its status, or 0
  /// when it read none; a file of a size listed keeps it as its length
  /// (what it gained since is not read). Otherwise the file learns its
  /// length from its first read when that ends short, and reads its
  /// status only when it does not. What turns out to be no regular file
  /// fails its reads rather than its opening.
  virtual int OpenListedFile(const std::string& name, int64_t listed_size,
                             std::unique_ptr<RandomAccessFile>* file) {
    (void)listed_size;
    return OpenRandomAccess(name, file);
  }

  /// Asks the system to start reading the first bytes of file name into
  /// memory, and returns without waiting for them: a read of them later
  /// waits less, and the starts of several files asked for in a row are
  /// read at once rather than one after another. A file that cannot be
  /// opened is not read ahead; nothing is reported. Does nothing unless a
  /// directory of real files says otherwise.
  virtual void Prefetch(const std::string& name, size_t bytes) {
    (void)name;
    (void)bytes;
  }

  /// Opens subdirectory name when it is a real directory, never through a
  /// symbolic link (kDosPathNotFound then).
  virtual int OpenSubdirectory(const std::string& name,
                               std::unique_ptr<Directory>* dir) = 0;

  /// The device number of the file system holding the directory.
  virtual uint64_t Device() const = 0;

  /// The directory's identity on its device (its inode number), which
  /// tells a directory met twice on the way down; 0 when unknown.
  virtual uint64_t Inode() const { return 0; }
};

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_DIRECTORY_H_
