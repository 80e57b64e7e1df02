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

// The length of the name in a record of length bytes (at least 20). A
// record is padded to a multiple of 8 bytes, so the zero byte that ends
// its name lies in its last 8 bytes: it is the first zero byte there that
// follows the name's start (what the padding holds after it does not
// matter).
size_t NameLength(const char* record, size_t length) {
  constexpr size_t kNameAt = 19;
  if constexpr (std::endian::native == std::endian::little) {
    const size_t last = length - 8;
    uint64_t word;
    std::memcpy(&word, record + last, sizeof word);
    // The bytes before the name's start count as not zero.
    if (last < kNameAt) word |= (uint64_t(1) << (8 * (kNameAt - last))) - 1;
    const uint64_t zeros = (word - 0x0101010101010101) & ~word & 0x8080808080808080;
    if (zeros != 0) return last + size_t(std::countr_zero(zeros) / 8) - kNameAt;
  }
  return strnlen(record + kNameAt, length - kNameAt);
}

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

bool DirectoryEntries::Next(std::string_view* name, unsigned char* type) {
  for (;;) {
    if (next_ < filled_) {
      // The kernel's record: inode (8 bytes), offset (8), record length
      // (2), type (1), then the name ended by a zero byte.
      const char* record = buffer_.get() + next_;
      unsigned short length;
      std::memcpy(&length, record + 16, sizeof length);
      const char* entry_name = record + 19;
      const size_t room = static_cast<size_t>(filled_ - next_);
      if (length < 20 || length > room) {
        error_ = EIO;  // a record that does not fit its batch
        ended_ = true;
        filled_ = next_ = 0;
        return false;
      }
      next_ += length;
      *type = static_cast<unsigned char>(record[18]);
      *name = std::string_view(entry_name, NameLength(record, length));
      return true;
    }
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

bool DirectoryEntries::Next(std::string_view* name, unsigned char* type) {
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
