// The body shared by the archive readers' fuzz targets: each input is
// listed through a small and a full-sized block, and the two listings
// must agree, since the block size must never change what a reader sees.
#ifndef KESTRA_TESTING_ARCHIVES_ARCHIVE_FUZZ_SUPPORT_H_
#define KESTRA_TESTING_ARCHIVES_ARCHIVE_FUZZ_SUPPORT_H_

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "finder/archives/archive_listing.h"
#include "library/formats.h"

namespace kestra {

/// Keeps every line and count for comparison.
class FuzzSink : public ArchiveListingSink {
 public:
  void ListingLine(const std::string& line) override {
    if (line.size() > 255) abort();
    lines.push_back(line);
  }
  void MessageLine(const std::string& line) override { lines.push_back("!" + line); }
  uint64_t DirEntryCount() const override { return count; }
  void CountMember(uint64_t compressed) override {
    ++count;
    bytes += compressed;
  }
  void ArchiveFailed(const std::string&, int) override { abort(); }
  std::vector<std::string> lines;
  uint64_t count = 0;
  uint64_t bytes = 0;
};

/// Lists data as an archive of kind twice and aborts when the listings
/// differ or a member count exceeds what the input could hold.
inline void FuzzArchiveReader(ArchiveKind kind, const uint8_t* data, size_t size) {
  static BlockReader small_buffer(16);
  static BlockReader full_buffer;
  static Formats formats;
  ArchiveListOptions options;
  options.Patterns = {"*.*", "*", "a*.t?t"};
  options.formats = &formats;
  FindRecord archive;
  archive.Name = "FUZZ.ARC";
  archive.Size = static_cast<int64_t>(size);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  FuzzSink small_sink;
  FuzzSink full_sink;
  MemoryArchiveSource source(bytes);
  ListArchive(kind, &source, archive, "/fuzz", options, &small_buffer, &small_sink);
  ListArchive(kind, &source, archive, "/fuzz", options, &full_buffer, &full_sink);
  if (small_sink.lines != full_sink.lines || small_sink.bytes != full_sink.bytes) {
    abort();
  }
  // Each member takes at least four bytes of the file, and is listed at
  // most once per pattern.
  if (small_sink.count > 3 * (size / 4 + 1)) abort();
}

}  // namespace kestra

#endif  // KESTRA_TESTING_ARCHIVES_ARCHIVE_FUZZ_SUPPORT_H_
