#include "finder/archives/archive_source.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "library/platform/dos_types.h"
#include "library/platform/real_file_system.h"

namespace kestra {

int64_t MemoryArchiveSource::ReadAt(uint64_t pos, uint8_t* out,
                                    size_t count) {
  if (pos >= bytes_.size()) return 0;
  const size_t available = bytes_.size() - static_cast<size_t>(pos);
  const size_t n = count < available ? count : available;
  memcpy(out, bytes_.data() + pos, n);
  return static_cast<int64_t>(n);
}

FileArchiveSource::~FileArchiveSource() { Close(); }

int FileArchiveSource::Open(const std::string& path) {
  Close();
  // O_NONBLOCK keeps the open itself from waiting on a FIFO; the status
  // check below then turns everything but a regular file away.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return kDosFileNotFound;
    return DosErrorFromErrno(errno);
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int code = DosErrorFromErrno(errno);
    close(fd);
    return code;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return kDosAccessDenied;
  }
  fd_ = fd;
  length_ = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  return kDosOk;
}

int FileArchiveSource::Close() {
  if (fd_ < 0) return kDosOk;
  const int result = close(fd_);
  fd_ = -1;
  length_ = 0;
  return result == 0 ? kDosOk : DosErrorFromErrno(errno);
}

int64_t FileArchiveSource::ReadAt(uint64_t pos, uint8_t* out, size_t count) {
  if (fd_ < 0) return -1;
  if (pos >= length_) return 0;
  // Bytes the file gained after it was opened are not ours to read.
  if (count > length_ - pos) count = static_cast<size_t>(length_ - pos);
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

}  // namespace kestra
