#include "library/platform/output_descriptor.h"

#include <errno.h>
#include <unistd.h>

namespace kestra {

WriteResult WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && errno == EPIPE ? WriteResult::kPipeClosed
                                   : WriteResult::kFailed;
  }
  return WriteResult::kOk;
}

}  // namespace kestra
