// Where the archive readers take their bytes from: a file opened for
// reads at any offset through the file system, or a block of memory for
// tests and fuzzing.
#ifndef KESTRA_FINDER_ARCHIVES_ARCHIVE_SOURCE_H_
#define KESTRA_FINDER_ARCHIVES_ARCHIVE_SOURCE_H_

#include "library/platform/random_access_file.h"

namespace kestra {

/// Random access to the bytes of one archive of a fixed length.
using ArchiveSource = RandomAccessFile;

/// An archive held in memory; the bytes must outlive the source.
using MemoryArchiveSource = MemoryFile;

}  // namespace kestra

#endif  // KESTRA_FINDER_ARCHIVES_ARCHIVE_SOURCE_H_
