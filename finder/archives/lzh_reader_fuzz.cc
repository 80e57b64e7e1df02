// Fuzz target for the LZH reader and the member listing behind it.
#include <cstddef>
#include <cstdint>

#include "testing/archives/archive_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestra::FuzzArchiveReader(kestra::ArchiveKind::kLzh, data, size);
  return 0;
}
