#include "finder/archives/arj_reader.h"

#include <cstdint>
#include <cstring>
#include <ctime>

#include "library/platform/date_time.h"
#include "library/platform/dos_types.h"

namespace kestra {

namespace {

constexpr uint8_t kIdFirst = 0x60;
constexpr uint8_t kIdSecond = 0xEA;
constexpr uint8_t kHostUnix = 2;
constexpr uint8_t kFileTypeMainHeader = 2;
constexpr uint16_t kUnixOwnerWrite = 0200;

/// The first header as read: its bytes from the size byte on. Fields that
/// a short first header does not hold read as 0.
struct FirstHeader {
  uint8_t bytes[256];

  uint8_t At(size_t offset) const { return bytes[offset - 4]; }
  uint32_t Le32(size_t offset) const {
    const uint8_t* p = bytes + (offset - 4);
    return p[0] | (p[1] << 8) | (p[2] << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
  }
  uint16_t Le16(size_t offset) const {
    const uint8_t* p = bytes + (offset - 4);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
  }
};

/// Reads until a 60h, then until an EAh. False when the search ran past
/// the end of the file.
bool FindHeaderId(BlockReader* buffer) {
  uint8_t b;
  do {
    b = buffer->ReadArchiveByte();
  } while (b != kIdFirst && !buffer->PastEnd());
  if (buffer->PastEnd()) return false;
  do {
    b = buffer->ReadArchiveByte();
  } while (b != kIdSecond && !buffer->PastEnd());
  return !buffer->PastEnd();
}

}  // namespace

void ReadArjMembers(ArchiveSource* source, BlockReader* buffer,
                    ArchiveVisitor* visitor) {
  buffer->Open(source, 0);
  const uint8_t magic0 = buffer->ReadArchiveByte();
  const uint8_t magic1 = buffer->ReadArchiveByte();
  if (buffer->Failed()) return;
  if (magic0 != kIdFirst || magic1 != kIdSecond) {
    visitor->Message(kArjMagicMissing);
    visitor->Message("");
  }
  ArchiveMember member;
  FirstHeader first;
  // With the id at offset 0 the main header is read where it stands, so
  // that stray 60h and EAh bytes in it cannot pass for a member's header.
  // Anything there but a whole main header is left to the search from
  // offset 2.
  bool at_start = magic0 == kIdFirst && magic1 == kIdSecond;
  for (;;) {
    const bool header_at_start = at_start;
    at_start = false;
    if (!header_at_start && !FindHeaderId(buffer)) return;
    if (buffer->Failed()) return;
    const uint64_t after_id = buffer->Position();
    const uint16_t basic_size = buffer->Read16();
    if (basic_size == 0) {
      if (!header_at_start) return;  // the end-of-archive header
      buffer->SeekTo(after_id);
      continue;
    }

    memset(first.bytes, 0, sizeof first.bytes);
    const uint8_t first_size = buffer->ReadArchiveByte();
    first.bytes[0] = first_size;
    for (size_t i = 1; i < first_size; ++i) {
      first.bytes[i] = buffer->ReadArchiveByte();
    }
    member.ClearName();
    // With a first header size of 0 the name would start on the size byte
    // itself, a 00h: the name is empty and already ended.
    if (first_size != 0) {
      for (;;) {
        const uint8_t c = buffer->ReadArchiveByte();  // 0 past the end
        if (c == 0) break;
        member.AppendNameByte(c);
      }
    }
    const bool main_header = first.At(10) == kFileTypeMainHeader;
    if (header_at_start && (!main_header || buffer->PastEnd())) {
      buffer->SeekTo(after_id);
      continue;
    }
    // A header that the end of the file cuts short is not a member.
    if (buffer->PastEnd() || buffer->Failed()) return;

    if (main_header) {
      // The archive's main header: the search goes on after its basic
      // header, and nothing of it is listed or skipped.
      const uint64_t next = after_id + 2 + basic_size;
      if (next > buffer->Position()) buffer->Skip(next - buffer->Position());
      continue;
    }

    const uint32_t stamp = first.Le32(12);
    const uint16_t mode = first.Le16(30);
    if (first.At(7) == kHostUnix) {
      member.Time = PackUnixTime(static_cast<time_t>(stamp));
      member.Attr = (mode & kUnixOwnerWrite) ? kAttrArchive : kAttrReadOnly;
    } else {
      member.Time = stamp;
      member.Attr = static_cast<uint8_t>(mode & 0xFF);
    }
    member.CompressedSize = first.Le32(16);
    member.Size = first.Le32(20);
    visitor->Member(member);
    buffer->Skip(member.CompressedSize);
  }
}

}  // namespace kestra
