#include "library/platform/directory_entries.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstring>

namespace kestra {

#if defined(__linux__)

namespace {

// The size of one batch of entries: room for several hundred names, so a
// usual directory comes in one call and the call that says the end.
constexpr size_t kBatchBytes = 32 * 1024;

// Each thread keeps the buffer of its last stream for the next one: a
// walk lists one directory after another. A stream made while another is
// open on the same thread gets a buffer of its own.
thread_local std::unique_ptr<char[]> t_spare;

}  // namespace

DirectoryEntries::DirectoryEntries(int fd, bool rewind)
    : fd_(fd),
      buffer_(t_spare ? std::move(t_spare)
                      : std::unique_ptr<char[]>(new char[kBatchBytes])) {
  if (rewind && lseek(fd_, 0, SEEK_SET) < 0) {
    error_ = errno;
    ended_ = true;
  }
}

DirectoryEntries::~DirectoryEntries() {
  if (!t_spare) t_spare = std::move(buffer_);
}

bool DirectoryEntries::BadRecord() {
  error_ = EIO;
  ended_ = true;
  filled_ = next_ = 0;
  return false;
}

bool DirectoryEntries::NextBatch(std::string_view* name, unsigned char* type) {
  for (;;) {
    if (next_ < filled_) return TakeRecord(name, type);
    if (ended_) return false;
    const long got = syscall(SYS_getdents64, fd_, buffer_.get(), kBatchBytes);
    if (got < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      ended_ = true;
      return false;
    }
    if (got == 0) {
      ended_ = true;
      return false;
    }
    filled_ = got;
    next_ = 0;
  }
}

#else

DirectoryEntries::DirectoryEntries(int fd, bool rewind) : fd_(fd) {
  // The stream reads through a duplicate, which shares the reading
  // position, so the caller's descriptor stays open when it is closed.
  const int copy = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) {
    error_ = errno;
    return;
  }
  stream_ = fdopendir(copy);
  if (stream_ == nullptr) {
    error_ = errno;
    close(copy);
    return;
  }
  if (rewind) rewinddir(stream_);
}

DirectoryEntries::~DirectoryEntries() {
  if (stream_ != nullptr) closedir(stream_);
}

bool DirectoryEntries::NextBatch(std::string_view* name, unsigned char* type) {
  if (stream_ == nullptr) return false;
  errno = 0;
  const struct dirent* ent = readdir(stream_);
  if (ent == nullptr) {
    error_ = errno;
    return false;
  }
  *name = ent->d_name;
  *type = ent->d_type;
  return true;
}

#endif

}  // namespace kestra
