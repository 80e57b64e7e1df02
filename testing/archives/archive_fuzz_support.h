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
#include "library/listing/formats.h"

namespace kestra {

/// Every line and count of a listing, for comparison.
struct FuzzListing {
  explicit FuzzListing(const ArchiveFindings& findings) {
    for (const ArchiveFinding& found : findings.items) {
      if (found.kind == ArchiveFinding::Kind::kUnreadable) abort();
      if (found.kind == ArchiveFinding::Kind::kMessage) {
        lines.push_back("!" + found.line);
        continue;
      }
      for (const std::string* line : {&found.archive_line, &found.line}) {
        // An archive inside an archive widens its name field by its path.
        if (line->size() > 255 && line != &found.archive_line) abort();
        if (!line->empty()) lines.push_back(*line);
      }
      ++count;
      bytes += found.compressed_size;
    }
  }
  std::vector<std::string> lines;
  uint64_t count = 0;
  uint64_t bytes = 0;
};

/// Lists data as an archive of kind twice, with names as bytes and as
/// characters, and aborts when the two listings of a kind of names differ
/// or a member count exceeds what the input could hold.
inline void FuzzArchiveReader(ArchiveKind kind, const uint8_t* data, size_t size) {
  static BlockReader small_buffer(16);
  static BlockReader full_buffer;
  static Formats formats;
  ArchiveListOptions options;
  options.Patterns = {"*.*", "*", "a*.t?t", "caf\xC3\xA9*.*"};
  options.formats = &formats;
  FindRecord archive;
  archive.Name = "FUZZ.ARC";
  archive.Size = static_cast<int64_t>(size);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (MemberNames names : {MemberNames::kBytes, MemberNames::kCharacters}) {
    options.Names = names;
    ArchiveFindings small_findings;
    ArchiveFindings full_findings;
    MemoryArchiveSource source(bytes);
    ListArchive(kind, &source, archive, options, &small_buffer, &small_findings);
    ListArchive(kind, &source, archive, options, &full_buffer, &full_findings);
    const FuzzListing small_sink(small_findings);
    const FuzzListing full_sink(full_findings);
    if (small_sink.lines != full_sink.lines || small_sink.bytes != full_sink.bytes) {
      abort();
    }
    // Each member takes at least four bytes of the file, and is listed at
    // most once per pattern.
    if (small_sink.count > options.Patterns.size() * (size / 4 + 1)) abort();
  }
}

}  // namespace kestra

#endif  // KESTRA_TESTING_ARCHIVES_ARCHIVE_FUZZ_SUPPORT_H_
