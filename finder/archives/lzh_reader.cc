#include "finder/archives/lzh_reader.h"

#include <cstddef>
#include <cstdint>

namespace kestra {

namespace {

/// The longest text a header search collects; "-lh" must lie within it.
constexpr size_t kSearchTextLimit = 255;

/// Reads bytes until the collected text holds "-lh". False when it does
/// not: the text stopped growing at its limit, or the search ran past the
/// end of the file. Either way nothing further can be found, since a
/// search that has stopped collecting runs on to the end of the file.
bool FindMethodId(BlockReader* buffer) {
  size_t length = 0;
  uint8_t before_last = 0;
  uint8_t last = 0;
  for (;;) {
    const uint8_t b = buffer->ReadArchiveByte();
    if (length >= 2 && before_last == '-' && last == 'l' && b == 'h') {
      return true;
    }
    ++length;
    before_last = last;
    last = b;
    if (buffer->PastEnd() || length >= kSearchTextLimit) return false;
  }
}

}  // namespace

void ReadLzhMembers(ArchiveSource* source, BlockReader* buffer,
                    ArchiveVisitor* visitor) {
  buffer->Open(source, 2);
  ArchiveMember member;
  for (;;) {
    if (!FindMethodId(buffer)) return;
    buffer->ReadArchiveByte();  // the method character
    buffer->ReadArchiveByte();  // the closing "-"
    if (buffer->AtEnd() || buffer->Failed()) return;
    member.CompressedSize = buffer->Read32();
    member.Size = buffer->Read32();
    member.Time = buffer->Read32();
    member.Attr = buffer->ReadArchiveByte();
    buffer->ReadArchiveByte();  // header level
    const uint8_t name_length = buffer->ReadArchiveByte();
    member.ClearName();
    for (size_t i = 0; i < name_length; ++i) {
      member.AppendNameByte(buffer->ReadArchiveByte());
    }
    // A header that the end of the file cuts short is not a member.
    if (buffer->PastEnd() || buffer->Failed()) return;
    visitor->Member(member);
    buffer->Skip(member.CompressedSize);
    if (buffer->AtEnd()) return;
  }
}

}  // namespace kestra
