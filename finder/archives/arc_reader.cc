#include "finder/archives/arc_reader.h"

#include <cstddef>
#include <cstdint>

namespace kestra {

namespace {

constexpr uint8_t kMarker = 0x1A;
constexpr uint8_t kMethodEnd = 0;
constexpr uint8_t kMethodOldStored = 1;
constexpr uint8_t kMethodStored = 2;
constexpr uint8_t kMaxMethod = 11;
constexpr size_t kNameField = 13;
/// The header after marker and method: name, compressed size, date, time,
/// CRC, and (except for method 1) the original size.
constexpr size_t kOldHeader = kNameField + 4 + 2 + 2 + 2;
constexpr size_t kHeader = kOldHeader + 4;

/// One header after its marker and method byte.
struct ArcHeader {
  uint8_t bytes[kHeader];
  uint8_t method = 0;

  size_t Length() const {
    return method == kMethodOldStored ? kOldHeader : kHeader;
  }
  uint32_t Le32(size_t at) const {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (static_cast<uint32_t>(bytes[at + 3]) << 24);
  }
  uint16_t Le16(size_t at) const {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
  }
  uint32_t CompressedSize() const { return Le32(kNameField); }
  uint32_t Size() const {
    return method == kMethodOldStored ? CompressedSize() : Le32(kOldHeader);
  }
  uint32_t Time() const {
    return (static_cast<uint32_t>(Le16(kNameField + 4)) << 16) |
           Le16(kNameField + 6);
  }
  /// The CRC-16 of the member's unpacked data.
  uint16_t Crc() const { return Le16(kNameField + 8); }
  /// The name's length: bytes before the first zero, or kNameField when
  /// there is none.
  size_t NameLength() const {
    size_t n = 0;
    while (n < kNameField && bytes[n] != 0) ++n;
    return n;
  }
};

/// Reads the header after a marker and method at the buffer's position.
/// False when the file ends inside it.
bool ReadHeader(BlockReader* buffer, uint8_t method, ArcHeader* header) {
  header->method = method;
  const size_t length = header->Length();
  if (buffer->Position() > buffer->Length() ||
      buffer->Length() - buffer->Position() < length) {
    return false;
  }
  for (size_t i = 0; i < length; ++i) header->bytes[i] = buffer->ReadArchiveByte();
  return true;
}

/// A header that a stub is unlikely to hold by chance: a name of 1 to 12
/// printable bytes ended by a zero, and data that lie within the file.
bool Plausible(const ArcHeader& header, uint64_t data_start, uint64_t length) {
  const size_t name = header.NameLength();
  if (name == 0 || name >= kNameField) return false;
  for (size_t i = 0; i < name; ++i) {
    if (header.bytes[i] < 0x20 || header.bytes[i] == 0x7F) return false;
  }
  return data_start <= length &&
         header.CompressedSize() <= length - data_start;
}

/// Searches from the buffer's position for the first 1Ah, method 1 to 11
/// and plausible header. On success the buffer stands after the header.
bool FindFirstHeader(BlockReader* buffer, ArcHeader* header) {
  const uint64_t length = buffer->Length();
  for (;;) {
    uint8_t b;
    do {
      b = buffer->ReadArchiveByte();
    } while (b != kMarker && !buffer->PastEnd());
    if (buffer->PastEnd() || buffer->Stopped()) return false;
    const uint64_t resume = buffer->Position();
    const uint8_t method = buffer->ReadArchiveByte();
    if (method >= 1 && method <= kMaxMethod &&
        ReadHeader(buffer, method, header) &&
        Plausible(*header, buffer->Position(), length)) {
      return true;
    }
    buffer->SeekTo(resume);
  }
}

enum class Outcome { kEnd, kDamaged, kQuiet };

Outcome Walk(BlockReader* buffer, ArchiveVisitor* visitor) {
  ArchiveMember member;
  ArcHeader header;
  const uint64_t length = buffer->Length();
  if (!FindFirstHeader(buffer, &header)) {
    return buffer->Stopped() || buffer->Failed() ? Outcome::kQuiet
                                                 : Outcome::kDamaged;
  }
  for (;;) {
    if (buffer->Stopped() || buffer->Failed()) return Outcome::kQuiet;
    const uint64_t data_start = buffer->Position();
    member.ClearName();
    const size_t name = header.NameLength();
    for (size_t i = 0; i < name; ++i) member.AppendNameByte(header.bytes[i]);
    member.Size = header.Size();
    member.CompressedSize = header.CompressedSize();
    member.Time = header.Time();
    member.Attr = 0;
    const bool fits = data_start <= length &&
                      member.CompressedSize <= length - data_start;
    member.DataInPlace = fits && (header.method == kMethodOldStored ||
                                  (header.method == kMethodStored &&
                                   member.Size == member.CompressedSize));
    member.DataOffset = data_start;
    member.PackedKnown = fits;
    member.Method = header.method;
    member.Crc = header.Crc();
    visitor->Member(member);
    if (!fits) return Outcome::kDamaged;
    buffer->SeekTo(data_start + member.CompressedSize);

    // The next header, or the end marker. A file that ends here lacks
    // its end marker: it was cut.
    if (buffer->Length() - buffer->Position() < 2) return Outcome::kDamaged;
    const uint8_t marker = buffer->ReadArchiveByte();
    const uint8_t method = buffer->ReadArchiveByte();
    if (buffer->Stopped() || buffer->Failed()) return Outcome::kQuiet;
    if (marker != kMarker || method > kMaxMethod) return Outcome::kDamaged;
    if (method == kMethodEnd) return Outcome::kEnd;
    if (!ReadHeader(buffer, method, &header)) return Outcome::kDamaged;
  }
}

}  // namespace

void ReadArcMembers(ArchiveSource* source, BlockReader* buffer,
                    ArchiveVisitor* visitor) {
  buffer->Open(source, 0);
  if (Walk(buffer, visitor) == Outcome::kDamaged) {
    visitor->Message(kArcDamaged);
    visitor->Message("");
  }
}

}  // namespace kestra
