// Fuzz target for finding and unpacking an archive's FILE_ID.DIZ: the
// first byte chooses the kind (modulo 6: ZIP, ARJ, ARC, RAR, tar, ISO
// 9660), the rest is the archive. Read through a
// small and a full-sized block, the two must agree and never give more
// than the DIZ limit; the walk handed on must be the listing's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "finder/archives/archive_diz.h"
#include "finder/archives/archive_listing.h"
#include "library/text/diz_text.h"

namespace {

// What a walk handed over, as text.
class WalkText : public kestra::ArchiveVisitor {
 public:
  void Member(const kestra::ArchiveMember& m) override {
    text += "m:" + std::string(m.Name()) + ":" + std::to_string(m.Size) + ":" +
            std::to_string(m.CompressedSize) + "\n";
  }
  void Message(std::string_view line) override { text += "t:" + std::string(line) + "\n"; }
  std::string text;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static constexpr kestra::ArchiveKind kKinds[] = {
      kestra::ArchiveKind::kZip, kestra::ArchiveKind::kArj, kestra::ArchiveKind::kArc,
      kestra::ArchiveKind::kRar, kestra::ArchiveKind::kTar, kestra::ArchiveKind::kIso,
  };
  const kestra::ArchiveKind kind = kKinds[data[0] % std::size(kKinds)];
  const std::string_view archive(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string small_bytes, full_bytes;
  kestra::MemoryArchiveSource small_source(archive), full_source(archive);
  kestra::BlockReader small_block(16), full_block;
  const bool small = kestra::ReadArchiveDiz(kind, &small_source, &small_block, &small_bytes);
  WalkText walk, listed;
  bool walk_failed = false;
  const bool full = kestra::ReadArchiveDiz(kind, &full_source, &full_block, &full_bytes,
                                           &walk, &walk_failed);
  if (small != full || small_bytes != full_bytes) abort();
  kestra::MemoryArchiveSource list_source(archive);
  kestra::BlockReader list_block;
  kestra::ReadArchiveMembers(kind, &list_source, &list_block, &listed);
  if (walk.text != listed.text || walk_failed != list_block.Failed()) abort();
  if (full_bytes.size() > kestra::kDizBytes) abort();
  return 0;
}
