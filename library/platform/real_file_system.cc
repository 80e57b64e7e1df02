#include "library/platform/real_file_system.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "library/platform/attributes.h"
#include "library/platform/date_time.h"
#include "library/platform/directory_entries.h"
#include "library/platform/parallel_status.h"
#include "library/platform/processor_count.h"

namespace kestra {

int DosErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return kDosOk;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST:
    case ENOTEMPTY:
    case EISDIR:
    case EBUSY:
    case ETXTBSY:
      return kDosAccessDenied;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case ENOMEM:
      return kDosOutOfMemory;
    case EXDEV:
      return kDosNotSameDevice;
    case EIO:
    case ENODEV:
    case ENXIO:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
    case ETIMEDOUT:
    case ESTALE:
    case EHOSTDOWN:
    case EHOSTUNREACH:
      return kDosNotReady;
    default:
      return kDosGeneralFailure;
  }
}

int FileError(int err) {
  return err == ENOENT ? kDosFileNotFound : DosErrorFromErrno(err);
}

namespace {

// a * b, or the largest value when the product does not fit.
uint64_t SaturatingProduct(uint64_t a, uint64_t b) {
  uint64_t product;
  if (__builtin_mul_overflow(a, b, &product)) return UINT64_MAX;
  return product;
}

// Packed local times of modification times, the last few kept: the
// entries of a directory often share their times (files written or
// unpacked together), and each local time conversion costs.
class PackedTimes {
 public:
  uint32_t Pack(time_t t) {
    Slot& slot = slots_[size_t(t) % kSlots];
    if (!slot.known || slot.time != t) slot = {true, t, PackUnixTime(t)};
    return slot.packed;
  }

 private:
  static constexpr size_t kSlots = 16;
  struct Slot {
    bool known = false;
    time_t time = 0;
    uint32_t packed = 0;
  };
  Slot slots_[kSlots];
};

void FillRecord(const struct stat& st, FindRecord* record, PackedTimes* times = nullptr) {
  record->Attr = AttributesFromMode(st.st_mode, record->Name);
  record->Time = times != nullptr ? times->Pack(st.st_mtime) : PackUnixTime(st.st_mtime);
  record->Size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
}

void FillStamp(const struct stat& st, FileStamp* stamp) {
  stamp->size = static_cast<int64_t>(st.st_size);
  stamp->modified_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp->changed_ns = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

// The mode that stands for an entry whose status was not read: its type,
// and write permission so that it shows no read-only bit.
constexpr mode_t kUnreadDirMode = S_IFDIR | 0755;
constexpr mode_t kUnreadFileMode = S_IFREG | 0644;

bool IsDotName(const char* name) {
  return name[0] == '.' &&
         (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Tells whether the directory of device dev and inode ino is the root "/".
bool IsRootDirectory(dev_t dev, ino_t ino) {
  // The root's identity is read once; it does not change during a run.
  static const struct RootId {
    bool known = false;
    dev_t dev = 0;
    ino_t ino = 0;
  } root = [] {
    RootId id;
    struct stat st;
    if (stat("/", &st) == 0) id = {true, st.st_dev, st.st_ino};
    return id;
  }();
  return root.known && dev == root.dev && ino == root.ino;
}

// Tells whether the directory open on fd is the root "/".
bool IsRootDirectory(int fd) {
  struct stat here;
  return fstat(fd, &here) == 0 && IsRootDirectory(here.st_dev, here.st_ino);
}

// A regular file opened read-only, read with pread. Opened with its
// status read, it knows its length from the start; opened without, it
// learns it from a first read that ends short, or else from its status,
// read once when first needed, which also turns away what is no regular
// file (a device, say, that reads on without end).
class PosixRandomAccessFile : public RandomAccessFile {
 public:
  PosixRandomAccessFile(int fd, uint64_t length)
      : fd_(fd), length_(length), length_known_(true) {}
  explicit PosixRandomAccessFile(int fd) : fd_(fd) {}
  ~PosixRandomAccessFile() override { Close(); }
  PosixRandomAccessFile(const PosixRandomAccessFile&) = delete;
  PosixRandomAccessFile& operator=(const PosixRandomAccessFile&) = delete;

  uint64_t Length() const override {
    if (!length_known_) ReadLength();
    return length_;
  }

  int64_t ReadStart(uint8_t* out, size_t count, uint64_t* length) override {
    if (length_known_ || fd_ < 0 || count == 0) {
      *length = Length();
      return ReadAt(0, out, count);
    }
    // A regular file gives less than asked only at its end: then the read
    // has told the length, and no status is read.
    ssize_t n;
    do {
      n = pread(fd_, out, count, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      failed_ = true;
      *length = 0;
      return -1;
    }
    if (static_cast<size_t>(n) < count) {
      length_ = static_cast<uint64_t>(n);
      length_known_ = true;
    }
    *length = Length();
    if (failed_) return -1;
    return static_cast<int64_t>(static_cast<uint64_t>(n) < length_ ? uint64_t(n) : length_);
  }

  int64_t ReadAt(uint64_t pos, uint8_t* out, size_t count) override {
    const uint64_t length = Length();
    if (fd_ < 0 || failed_) return -1;
    if (pos >= length) return 0;
    // Bytes the file gained after it was opened are not ours to read.
    if (count > length - pos) count = static_cast<size_t>(length - pos);
    size_t done = 0;
    while (done < count) {
      const ssize_t n = pread(fd_, out + done, count - done,
                              static_cast<off_t>(pos + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (n == 0) break;  // the file shrank
      done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
  }

  int Close() override {
    if (fd_ < 0) return kDosOk;
    const int result = close(fd_);
    fd_ = -1;
    return result == 0 ? kDosOk : DosErrorFromErrno(errno);
  }

 private:
  // Reads the status for the length; a file that is no regular file, or
  // whose status cannot be read, fails every read from then on.
  void ReadLength() const {
    length_known_ = true;
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      failed_ = true;
      return;
    }
    length_ = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  }

  int fd_;
  // Learnt on first need, from a const Length() too.
  mutable uint64_t length_ = 0;
  mutable bool length_known_ = false;
  mutable bool failed_ = false;
};

// Closes a file descriptor when it goes out of scope.
class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() { close(fd_); }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int fd_;
};

// Reads the status of entries[first] on (links followed) on up to
// status_threads threads, and leaves out, keeping the order, each entry
// whose status cannot be read (a dangling link, a file removed meanwhile).
// stamps, when given, holds one stamp for each entry and gets each one's
// from the same status.
void ReadStatuses(int fd, size_t first, int status_threads,
                  std::vector<FindRecord>* entries, std::vector<std::optional<FileStamp>>* stamps) {
  const size_t count = entries->size() - first;
  FindRecord* const records = entries->data() + first;
  std::optional<FileStamp>* const stamped = stamps != nullptr ? stamps->data() + first : nullptr;
  // The processors are asked only where their number can matter.
  const int threads = count < kParallelStatusFrom
                          ? 1
                          : StatusThreads(count, status_threads, ProcessorCount());
  // An entry whose status cannot be read loses its name, which no entry of
  // a directory lacks.
  ForEachSlice(count, threads, [fd, records, stamped](size_t begin, size_t end) {
    PackedTimes times;
    struct stat st;
    for (size_t i = begin; i < end; ++i) {
      if (fstatat(fd, records[i].Name.c_str(), &st, 0) == 0) {
        FillRecord(st, &records[i], &times);
        if (stamped != nullptr) FillStamp(st, &stamped[i].emplace());
      } else {
        records[i].Name.clear();
      }
    }
  });
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    if (records[i].Name.empty()) continue;
    if (kept != i) {
      records[kept] = std::move(records[i]);
      if (stamped != nullptr) stamped[kept] = stamped[i];
    }
    ++kept;
  }
  entries->resize(first + kept);
  if (stamps != nullptr) stamps->resize(first + kept);
}

// Takes back, unless told the statuses were read, the entries listed from
// a given one on: a listing that memory ran short for gives no entry
// without its status.
class UnreadEntriesGuard {
 public:
  UnreadEntriesGuard(std::vector<FindRecord>* entries, size_t from)
      : entries_(entries), from_(from) {}
  ~UnreadEntriesGuard() {
    if (entries_ != nullptr && entries_->size() > from_) entries_->resize(from_);
  }
  UnreadEntriesGuard(const UnreadEntriesGuard&) = delete;
  UnreadEntriesGuard& operator=(const UnreadEntriesGuard&) = delete;
  void StatusesRead() { entries_ = nullptr; }

 private:
  std::vector<FindRecord>* entries_;
  size_t from_;
};

// Lists the directory open on fd, which stays open. rewind: it was read
// before. is_root tells whether it is "/", which lists no dot entries. A
// full status of many entries is read on up to status_threads threads (see
// StatusThreads). stamps, when given with a full status, gets the stamp of
// each entry listed, in the same order, from the status read for it.
int ListEntries(int fd, bool rewind, bool is_root, ListingDetail detail,
                std::vector<FindRecord>* entries, int status_threads = 1,
                std::vector<std::optional<FileStamp>>* stamps = nullptr) {
  entries->clear();
  if (stamps != nullptr) stamps->clear();
  DirectoryEntries stream(fd, rewind);
  const bool names_only = detail == ListingDetail::kNamesAndTypes;

  struct stat st;
  PackedTimes times;
  // The dot entries come first whatever order the file system keeps; they
  // are taken here and passed over when the directory gives them.
  if (!is_root) {
    for (const char* dot : {".", ".."}) {
      if (names_only) {
        FindRecord& record = entries->emplace_back();
        record.Name = dot;
        record.Attr = AttributesFromMode(kUnreadDirMode, record.Name);
        continue;
      }
      if (fstatat(fd, dot, &st, 0) != 0) continue;
      entries->emplace_back();
      entries->back().Name = dot;
      FillRecord(st, &entries->back(), &times);
      if (stamps != nullptr) FillStamp(st, &stamps->emplace_back().emplace());
    }
  }
  if (entries->capacity() < 64) entries->reserve(64);
  const size_t statuses_from = entries->size();
  UnreadEntriesGuard unread(names_only ? nullptr : entries, statuses_from);

  std::string_view name;
  unsigned char type;
  while (stream.Next(&name, &type)) {
    if (IsDotName(name.data())) continue;
    if (names_only && (type == DT_DIR || type == DT_REG)) {
      // The name is appended to the record's empty one in its place: no
      // string is made to be moved there, and no general assignment runs.
      FindRecord& record = entries->emplace_back();
      record.Name.append(name.data(), name.size());
      record.Attr =
          AttributesFromMode(type == DT_DIR ? kUnreadDirMode : kUnreadFileMode, name);
      continue;
    }
    if (!names_only) {
      // The names first, their status once all are read.
      entries->emplace_back().Name.assign(name);
      continue;
    }
    // Follows symbolic links; an entry whose status cannot be read (a
    // dangling link, a file removed meanwhile) is left out. The name ends
    // in the zero byte the directory gives it.
    if (fstatat(fd, name.data(), &st, 0) != 0) continue;
    FindRecord& record = entries->emplace_back();
    record.Name.assign(name);
    FillRecord(st, &record, &times);
  }
  if (stream.error() != 0) {
    entries->clear();
    if (stamps != nullptr) stamps->clear();
    return DosErrorFromErrno(stream.error());
  }
  if (stamps != nullptr) stamps->resize(entries->size());
  if (!names_only) ReadStatuses(fd, statuses_from, status_threads, entries, stamps);
  unread.StatusesRead();
  return kDosOk;
}

// Reads the whole regular file open on fd, then closes fd. A file larger
// than kMaxReadFileSize is refused before any room is made for it, and a
// file that grows past it while it is read is refused then.
int ReadAndClose(int fd, std::string* contents) {
  contents->clear();
  FdCloser closer(fd);
  struct stat st;
  if (fstat(fd, &st) != 0) return FileError(errno);
  if (!S_ISREG(st.st_mode)) return kDosAccessDenied;
  if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > kMaxReadFileSize)
    return kDosOutOfMemory;

  // Read until the end of the file, which may differ from st_size (files
  // of /proc and /sys report 0).
  // One byte more than the stated size lets the end show at once.
  constexpr size_t kMost = static_cast<size_t>(kMaxReadFileSize);
  size_t used = 0;
  try {
    contents->resize(st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 4096);
    for (;;) {
      if (used == contents->size()) {
        // One byte past the most a read takes tells a file that is too
        // long.
        if (used > kMost) {
          contents->clear();
          contents->shrink_to_fit();
          return kDosOutOfMemory;
        }
        // The file is longer than it said: grow by up to 1 MiB a step.
        contents->resize(
            std::min(used + std::clamp<size_t>(used, 4096, size_t{1} << 20), kMost + 1));
      }
      const ssize_t got = read(fd, contents->data() + used, contents->size() - used);
      if (got < 0) {
        if (errno == EINTR) continue;
        const int err = errno;
        contents->clear();
        return FileError(err);
      }
      if (got == 0) break;
      const size_t asked = contents->size() - used;
      used += static_cast<size_t>(got);
      // A regular file gives less than asked only at its end: the read
      // that would give 0 is spared.
      if (st.st_size > 0 && static_cast<size_t>(got) < asked) break;
    }
  } catch (const std::bad_alloc&) {
    contents->clear();
    contents->shrink_to_fit();
    return kDosOutOfMemory;
  }
  if (used > kMost) {
    contents->clear();
    contents->shrink_to_fit();
    return kDosOutOfMemory;
  }
  contents->resize(used);
  return kDosOk;
}

// Opens the regular file open on fd for reads at any offset; closes fd
// when it is anything else.
int RandomAccessFrom(int fd, std::unique_ptr<RandomAccessFile>* file) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int code = FileError(errno);
    close(fd);
    return code;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return kDosAccessDenied;
  }
  *file = std::make_unique<PosixRandomAccessFile>(
      fd, st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0);
  return kDosOk;
}

// O_NONBLOCK keeps an open from waiting on a FIFO; the status check that
// follows then turns everything but a regular file away.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

int HoldDirectory(int fd, std::unique_ptr<Directory>* dir);

// A directory held open by its descriptor.
class PosixDirectory : public Directory {
 public:
  PosixDirectory(int fd, uint64_t device, uint64_t inode, bool is_root)
      : fd_(fd), device_(device), inode_(inode), is_root_(is_root) {}
  ~PosixDirectory() override { close(fd_); }
  PosixDirectory(const PosixDirectory&) = delete;
  PosixDirectory& operator=(const PosixDirectory&) = delete;

  int List(ListingDetail detail, std::vector<FindRecord>* entries) override {
    // The listing reads the held descriptor itself, so one directory is
    // listed by one thread at a time; a second listing starts again from
    // the start.
    const bool rewind = listed_;
    listed_ = true;
    return ListEntries(fd_, rewind, is_root_, detail, entries);
  }

  int ListStamped(std::vector<FindRecord>* entries,
                  std::vector<std::optional<FileStamp>>* stamps) override {
    const bool rewind = listed_;
    listed_ = true;
    return ListEntries(fd_, rewind, is_root_, ListingDetail::kFullStatus, entries, 1,
                       stamps);
  }

  int Stat(const std::string& name, FindRecord* record) override {
    struct stat st;
    if (fstatat(fd_, name.c_str(), &st, 0) != 0) return FileError(errno);
    record->Name = name;
    FillRecord(st, record);
    return kDosOk;
  }

  int Size(const std::string& name, int64_t* size) override {
    // Without the time, which takes a conversion to local time.
    struct stat st;
    if (fstatat(fd_, name.c_str(), &st, 0) != 0) return FileError(errno);
    *size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
    return kDosOk;
  }

  int Stamp(const std::string& name, FileStamp* stamp) override {
    struct stat st;
    if (fstatat(fd_, name.c_str(), &st, 0) != 0) return FileError(errno);
    FillStamp(st, stamp);
    return kDosOk;
  }

  int ReadFile(const std::string& name, std::string* contents) override {
    contents->clear();
    const int fd = openat(fd_, name.c_str(), kReadFlags);
    if (fd < 0) return FileError(errno);
    return ReadAndClose(fd, contents);
  }

  int OpenRandomAccess(const std::string& name,
                       std::unique_ptr<RandomAccessFile>* file) override {
    file->reset();
    const int fd = openat(fd_, name.c_str(), kReadFlags);
    if (fd < 0) return FileError(errno);
    return RandomAccessFrom(fd, file);
  }

  int OpenListedFile(const std::string& name, int64_t listed_size,
                     std::unique_ptr<RandomAccessFile>* file) override {
    file->reset();
    const int fd = openat(fd_, name.c_str(), kReadFlags);
    if (fd < 0) return FileError(errno);
    if (listed_size > 0)
      *file = std::make_unique<PosixRandomAccessFile>(fd, uint64_t(listed_size));
    else
      *file = std::make_unique<PosixRandomAccessFile>(fd);
    return kDosOk;
  }

  void Prefetch(const std::string& name, size_t bytes) override {
    // Opened as a listed file is, so that nothing is opened that the read
    // would not open; the pages asked for are read into the page cache
    // whether or not the descriptor is still open.
    const int fd = openat(fd_, name.c_str(), kReadFlags);
    if (fd < 0) return;
    (void)posix_fadvise(fd, 0, static_cast<off_t>(bytes), POSIX_FADV_WILLNEED);
    close(fd);
  }

  int OpenSubdirectory(const std::string& name,
                       std::unique_ptr<Directory>* dir) override {
    dir->reset();
    // O_NOFOLLOW: a symbolic link to a directory is not entered.
    const int fd = openat(fd_, name.c_str(), kDirectoryFlags | O_NOFOLLOW);
    if (fd < 0) return errno == ELOOP ? kDosPathNotFound : DosErrorFromErrno(errno);
    return HoldDirectory(fd, dir);
  }

  uint64_t Device() const override { return device_; }
  uint64_t Inode() const override { return inode_; }

 private:
  int fd_;
  uint64_t device_;
  uint64_t inode_;
  bool is_root_;
  bool listed_ = false;
};

// Tells whether st is the status of a directory this process owns and,
// as its owner, may search: the owner's bits decide the owner's access,
// access control lists or not. The programs never change their ids.
bool OwnSearchableDirectory(const struct stat& st) {
  static const uid_t euid = geteuid();
  return st.st_uid == euid && (st.st_mode & S_IXUSR) != 0;
}

// Whether the last directory this thread held was its own searchable one:
// the directories of one tree mostly share their owner.
thread_local bool t_last_own = true;

// Keeps the directory open on fd when its entries can be reached (status
// read through "." needs the search permission, as entering it would);
// closes fd otherwise. The status of a directory of one's own, which one
// may search, is read from the descriptor, without the lookup of ".":
// it costs half as much, and a walk holds every directory it enters.
int HoldDirectory(int fd, std::unique_ptr<Directory>* dir) {
  struct stat st;
  bool read = false;
  if (t_last_own) {
    read = fstat(fd, &st) == 0 && OwnSearchableDirectory(st);
    t_last_own = read;
  }
  if (!read) {
    if (fstatat(fd, ".", &st, 0) != 0) {
      const int err = errno;
      close(fd);
      return DosErrorFromErrno(err);
    }
    t_last_own = OwnSearchableDirectory(st);
  }
  *dir = std::make_unique<PosixDirectory>(fd, uint64_t(st.st_dev), uint64_t(st.st_ino),
                                          IsRootDirectory(st.st_dev, st.st_ino));
  return kDosOk;
}

}  // namespace

int RealFileSystem::ListNames(const std::string& dir,
                              std::vector<std::string>* names) {
  names->clear();
  const int fd = open(dir.empty() ? "." : dir.c_str(), kDirectoryFlags);
  if (fd < 0) return DosErrorFromErrno(errno);
  FdCloser closer(fd);
  DirectoryEntries stream(fd, false);
  std::string_view name;
  unsigned char type;
  while (stream.Next(&name, &type)) {
    if (!IsDotName(name.data())) names->emplace_back(name);
  }
  if (stream.error() == 0) return kDosOk;
  names->clear();
  return DosErrorFromErrno(stream.error());
}

int RealFileSystem::ListDirectory(const std::string& dir,
                                  std::vector<FindRecord>* entries) {
  entries->clear();
  const int fd = open(dir.empty() ? "." : dir.c_str(), kDirectoryFlags);
  if (fd < 0) return DosErrorFromErrno(errno);
  FdCloser closer(fd);
  return ListEntries(fd, false, IsRootDirectory(fd), detail_, entries, status_threads_);
}

int RealFileSystem::MakeDirectories(const std::string& path) {
  // Each step from the top down; one that is there already is passed.
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string step = path.substr(0, end);
    if (!step.empty() && mkdir(step.c_str(), 0700) != 0 && errno != EEXIST)
      return DosErrorFromErrno(errno);
    if (end == std::string::npos) break;
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return FileError(errno);
  return S_ISDIR(st.st_mode) ? kDosOk : kDosAccessDenied;
}

int RealFileSystem::Stat(const std::string& path, FindRecord* record) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return FileError(errno);
  std::string_view name = path;
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  const size_t slash = name.rfind('/');
  if (slash != std::string_view::npos && name.size() > 1)
    name.remove_prefix(slash + 1);
  record->Name.assign(name);
  FillRecord(st, record);
  return kDosOk;
}

std::string RealFileSystem::CurrentDirectory() {
  std::string buffer(256, '\0');
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) break;
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(strlen(buffer.c_str()));
  if (buffer.empty() || buffer.back() != '/') buffer.push_back('/');
  return buffer;
}

int RealFileSystem::ChangeDirectory(const std::string& path) {
  if (path.empty()) return kDosPathNotFound;
  if (chdir(path.c_str()) != 0) return DosErrorFromErrno(errno);
  return kDosOk;
}

int RealFileSystem::ReadFile(const std::string& path, std::string* contents) {
  contents->clear();
  // A FIFO or a device such as /dev/zero is refused, so the read can never
  // wait or run on without end.
  const int fd = open(path.c_str(), kReadFlags);
  if (fd < 0) return FileError(errno);
  return ReadAndClose(fd, contents);
}

int RealFileSystem::OpenRandomAccess(const std::string& path,
                                     std::unique_ptr<RandomAccessFile>* file) {
  file->reset();
  const int fd = open(path.c_str(), kReadFlags);
  if (fd < 0) return FileError(errno);
  return RandomAccessFrom(fd, file);
}

int RealFileSystem::OpenDirectory(const std::string& path,
                                  std::unique_ptr<Directory>* dir) {
  dir->reset();
  const int fd = open(path.empty() ? "." : path.c_str(), kDirectoryFlags);
  if (fd < 0) return DosErrorFromErrno(errno);
  return HoldDirectory(fd, dir);
}

int RealFileSystem::Rename(const std::string& from, const std::string& to) {
  const int err = RenameWithoutReplacing(from.c_str(), to.c_str());
  if (err == 0) return kDosOk;
  return err == EEXIST ? kDosAccessDenied : FileError(err);
}

int RealFileSystem::Remove(const std::string& path) {
  if (unlink(path.c_str()) != 0) return FileError(errno);
  return kDosOk;
}

int RealFileSystem::SetAttributes(const std::string& path, uint8_t attr) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return FileError(errno);
  const mode_t mode = ModeWithAttributes(st.st_mode, attr);
  if (mode == st.st_mode) return kDosOk;
  if (chmod(path.c_str(), mode & 07777) != 0) return FileError(errno);
  return kDosOk;
}

int RealFileSystem::FreeSpace(const std::string& path, FreeSpaceInfo* info) {
  struct statvfs vfs;
  if (statvfs(path.c_str(), &vfs) != 0) return DosErrorFromErrno(errno);
  const uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  info->FreeBytes = SaturatingProduct(vfs.f_bavail, unit);
  info->TotalBytes = SaturatingProduct(vfs.f_blocks, unit);
  return kDosOk;
}

int RealFileSystem::DeviceOf(const std::string& path, uint64_t* device) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return DosErrorFromErrno(errno);
  *device = static_cast<uint64_t>(st.st_dev);
  return kDosOk;
}

bool RealFileSystem::IsRealDirectory(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int RealFileSystem::SyncDirectory(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno);
  const int result = fsync(fd) == 0 ? kDosOk : DosErrorFromErrno(errno);
  close(fd);
  return result;
}

int RealFileSystem::Identify(const std::string& path, FileIdentity* identity) {
  *identity = FileIdentity();
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return FileError(errno);
  *identity = IdentityFromStatus(st);
  return kDosOk;
}

FileIdentity IdentityFromStatus(const struct stat& st) {
  FileIdentity identity;
  identity.exists = true;
  identity.device = uint64_t(st.st_dev);
  identity.inode = uint64_t(st.st_ino);
  identity.size = int64_t(st.st_size);
  identity.modified_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return identity;
}

int RenameWithoutReplacing(const char* from, const char* to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  // The kernel refuses to replace an existing target in one step.
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
#endif
  // Without that, the target is checked first; another process could
  // still create it between the check and the rename.
  struct stat st;
  if (lstat(to, &st) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return rename(from, to) == 0 ? 0 : errno;
}

}  // namespace kestra
