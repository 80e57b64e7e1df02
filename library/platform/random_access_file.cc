#include "library/platform/random_access_file.h"

#include <cstring>

namespace kestra {

int64_t MemoryFile::ReadAt(uint64_t pos, uint8_t* out, size_t count) {
  if (pos >= bytes_.size()) return 0;
  const size_t available = bytes_.size() - static_cast<size_t>(pos);
  const size_t n = count < available ? count : available;
  if (n > 0) memcpy(out, bytes_.data() + pos, n);
  return static_cast<int64_t>(n);
}

}  // namespace kestra
