#include "finder/archives/archive_range.h"

#include <string>

#include "finder/archives/member_bytes.h"

namespace kestra {

int64_t ArchiveRange::ReadAt(uint64_t pos, uint8_t* out, size_t count) {
  if (pos >= length_) return 0;
  if (count > length_ - pos) count = static_cast<size_t>(length_ - pos);
  return outer_->ReadAt(offset_ + pos, out, count);
}

std::unique_ptr<ArchiveSource> OpenMemberAsArchive(ArchiveKind kind,
                                                   ArchiveSource* outer,
                                                   const ArchiveMember& member,
                                                   uint64_t unpack_limit,
                                                   BlockReader* buffer) {
  // A header may claim data beyond the end of the file: such a member is
  // not read in place.
  const uint64_t outer_length = outer->Length();
  if (member.DataInPlace && member.DataOffset <= outer_length &&
      member.Size <= outer_length - member.DataOffset) {
    return std::make_unique<ArchiveRange>(outer, member.DataOffset, member.Size);
  }
  if (member.Encrypted || member.Size == 0 || member.Size > unpack_limit)
    return nullptr;
  // The whole member is asked for, so a result of complete means every
  // byte came and, where the method's reader checks one, the CRC-32 held.
  std::string bytes;
  if (ReadMemberBytes(kind, outer, member, static_cast<size_t>(member.Size), buffer,
                      &bytes) != UnpackResult::kComplete ||
      bytes.size() != member.Size)
    return nullptr;
  return std::make_unique<OwnedMemoryFile>(std::move(bytes));
}

}  // namespace kestra
