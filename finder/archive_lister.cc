/*
 * Holds the run's one archive read block, capped at kMaxArchiveBufferSize; a failed allocation
 * leaves it empty.
 */
#include "finder/archive_lister.h"

#include <new>

namespace kestra {

bool ArchiveBuffer::Allocate(size_t size) {
  if (size > kMaxArchiveBufferSize) size = kMaxArchiveBufferSize;
  try {
    block.assign(size, 0);
  } catch (const std::bad_alloc&) {
    // Size 0 is what makes a visit skip archive listing.
    block.clear();
    BufferSize = 0;
    return false;
  }
  BufferSize = size;
  return true;
}

void ArchiveBuffer::Release() {
  // Swapping with an empty vector frees the capacity, which clear alone would keep.
  std::vector<unsigned char>().swap(block);
  BufferSize = 0;
}

}  // namespace kestra
