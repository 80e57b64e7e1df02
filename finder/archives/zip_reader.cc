#include "finder/archives/zip_reader.h"

#include <cstddef>
#include <cstdint>

#include "finder/archives/archive_crc.h"

namespace kestra {

namespace {

constexpr uint32_t kLocalHeader = 0x04034B50;
constexpr uint32_t kCentralHeader = 0x02014B50;
constexpr uint32_t kDescriptorSignature = 0x08074B50;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint16_t kUnicodePathId = 0x7075;
constexpr uint8_t kUnicodePathVersion = 1;
constexpr uint16_t kFlagDescriptor = 0x0008;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kMethodStored = 0;
constexpr uint32_t kAllOnes32 = 0xFFFFFFFF;
/// The fixed part of a local header, signature included.
constexpr size_t kLocalHeaderSize = 30;
/// Room for a next name longer than the last one.
constexpr size_t kNextNameSlack = 64;

/// The bytes of a ZIP64 extra field that the reader looks at: at most the
/// two 8-byte sizes.
struct Zip64Field {
  bool present = false;
  size_t length = 0;
  uint8_t bytes[16] = {};
};

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t Le32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint64_t Le64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

/// What the first Info-ZIP Unicode path field (7075h) of a header says:
/// its version and the CRC-32 of the stored name it was made for. Its
/// UTF-8 name goes into the member's Unicode name.
struct UnicodePathField {
  bool present = false;
  /// The field lies wholly within the extra field area, as its size says.
  bool whole = false;
  uint8_t version = 0;
  uint32_t name_crc = 0;
};

/// Reads an extra field area of length bytes, keeping the start of the
/// first ZIP64 field and the first Unicode path field. A field whose
/// stated size runs beyond the area is cut to the area.
void ReadExtraFields(BlockReader* buffer, uint32_t length, Zip64Field* z64,
                     UnicodePathField* unicode, ArchiveMember* member) {
  uint32_t remaining = length;
  while (remaining >= 4) {
    const uint16_t id = buffer->Read16();
    const uint16_t size = buffer->Read16();
    remaining -= 4;
    const uint32_t take = size < remaining ? size : remaining;
    remaining -= take;
    if (id == kUnicodePathId && !unicode->present && take >= 5) {
      unicode->present = true;
      unicode->whole = take == size;
      unicode->version = buffer->ReadArchiveByte();
      unicode->name_crc = buffer->Read32();
      for (uint32_t i = 5; i < take; ++i)
        member->AppendUnicodeByte(buffer->ReadArchiveByte());
    } else if (id == kZip64ExtraId && !z64->present) {
      z64->present = true;
      const uint32_t kept = take < 16 ? take : 16;
      for (uint32_t i = 0; i < kept; ++i) {
        z64->bytes[i] = buffer->ReadArchiveByte();
      }
      z64->length = kept;
      buffer->Skip(take - kept);
    } else {
      buffer->Skip(take);
    }
  }
  buffer->Skip(remaining);
}

/// Replaces all-ones sizes by those of the ZIP64 field. A local header's
/// field holds both sizes, uncompressed first; a shorter field holds only
/// the sizes that are all ones, in the same order.
void ApplyZip64(const Zip64Field& z64, uint64_t* size, uint64_t* csize) {
  if (!z64.present) return;
  const bool size_wanted = *size == kAllOnes32;
  const bool csize_wanted = *csize == kAllOnes32;
  if (z64.length >= 16) {
    if (size_wanted) *size = Le64(z64.bytes);
    if (csize_wanted) *csize = Le64(z64.bytes + 8);
    return;
  }
  size_t at = 0;
  if (size_wanted && z64.length >= at + 8) {
    *size = Le64(z64.bytes + at);
    at += 8;
  }
  if (csize_wanted && z64.length >= at + 8) *csize = Le64(z64.bytes + at);
}

/// Keeps the member's Unicode name only when its field holds: version 1,
/// the whole field within the extra field area, made for this stored name
/// (its CRC-32 is that of the stored name, so a name renamed by a program
/// that knows no such field drops it), and a name of valid UTF-8.
void CheckUnicodeName(const UnicodePathField& field, uint32_t stored_crc,
                      ArchiveMember* member) {
  if (!field.present || !field.whole || field.version != kUnicodePathVersion ||
      field.name_crc != stored_crc || member->UnicodeLength == 0 ||
      !IsUtf8MemberName(member->Unicode(), member->UnicodeCut)) {
    member->ClearUnicodeName();
  }
}

/// Bounds the byte-by-byte searches for data descriptors of one archive,
/// so that a file full of streamed headers without descriptors costs a
/// few passes over the file, not one pass per header.
struct DescriptorSearchState {
  uint64_t budget = 0;
  /// A search from here on found no descriptor signature at all up to the
  /// end of the file, so no later search can succeed.
  uint64_t no_signature_from = UINT64_MAX;
};

/// Searches from the buffer's position (the start of a member's data) for
/// the first data descriptor whose compressed size equals its distance
/// from there. On success the buffer stands after the descriptor and the
/// sizes and the CRC-32 are set; otherwise returns false with the position undefined.
bool FindDataDescriptor(BlockReader* buffer, bool zip64,
                        DescriptorSearchState* state, uint64_t* size,
                        uint64_t* csize, uint32_t* crc) {
  const uint64_t start = buffer->Position();
  if (start >= state->no_signature_from) return false;
  const size_t field = zip64 ? 8 : 4;
  const size_t length = 8 + 2 * field;  // signature, CRC, two sizes
  constexpr size_t kRing = 32;          // a power of two above 24
  uint8_t ring[kRing] = {};
  uint64_t count = 0;
  bool signature_seen = false;
  const uint64_t end = buffer->Length();
  while (buffer->Position() < end) {
    if (state->budget == 0) return false;
    --state->budget;
    ring[count % kRing] = buffer->ReadArchiveByte();
    ++count;
    if (count < length) {
      continue;
    }
    const uint64_t first = count - length;  // distance of the candidate
    auto at = [&](size_t k) { return ring[(first + k) % kRing]; };
    const uint32_t sig = at(0) | (at(1) << 8) | (at(2) << 16) |
                         (static_cast<uint32_t>(at(3)) << 24);
    if (sig != kDescriptorSignature) continue;
    signature_seen = true;
    uint64_t c = 0;
    uint64_t u = 0;
    for (size_t i = field; i-- > 0;) c = (c << 8) | at(8 + i);
    for (size_t i = field; i-- > 0;) u = (u << 8) | at(8 + field + i);
    if (c == first) {
      *crc = at(4) | (at(5) << 8) | (at(6) << 16) |
             (static_cast<uint32_t>(at(7)) << 24);
      *csize = c;
      *size = u;
      return true;
    }
  }
  // Every place where a whole descriptor fits was looked at: a later
  // search, starting further on, has no signature to find either. Only a
  // search for the shorter descriptor covers both lengths.
  if (!signature_seen && !zip64) state->no_signature_from = start;
  return false;
}

}  // namespace

void ReadZipMembers(ArchiveSource* source, BlockReader* buffer,
                    ArchiveVisitor* visitor) {
  buffer->Open(source, 0);
  ArchiveMember member;
  DescriptorSearchState search;
  const uint64_t length = buffer->Length();
  search.budget = length > (UINT64_MAX - 65536) / 4 ? UINT64_MAX
                                                     : 4 * length + 65536;
  for (;;) {
    if (buffer->Stopped()) return;
    // The signature is looked for at every byte, so an archive behind a
    // stub of any length, or after a member whose sizes are unknown, is
    // found where it starts.
    uint32_t signature = buffer->Read32();
    while (signature != kLocalHeader && signature != kCentralHeader &&
           !buffer->PastEnd()) {
      signature = (signature >> 8) |
                  (static_cast<uint32_t>(buffer->ReadArchiveByte()) << 24);
    }
    if (buffer->Failed() || buffer->Stopped()) return;
    if (buffer->PastEnd()) {
      visitor->Message(kZipSignatureMissing);
      visitor->Message("");
      return;
    }
    if (signature == kCentralHeader) return;

    // The fixed fields after the signature, taken as one run of bytes.
    uint8_t fixed[kLocalHeaderSize - 4];
    buffer->ReadBytes(fixed, sizeof fixed);
    // fixed + 0: version needed to extract
    const uint16_t flags = Le16(fixed + 2);
    member.Method = Le16(fixed + 4);
    member.Time = Le32(fixed + 6);
    member.Crc = Le32(fixed + 10);
    uint64_t csize = Le32(fixed + 14);
    uint64_t size = Le32(fixed + 18);
    const uint16_t name_length = Le16(fixed + 22);
    const uint16_t extra_length = Le16(fixed + 24);
    member.ClearName();
    // The CRC of a name longer than the record keeps is taken as it is
    // read; a shorter one's only when a Unicode path field asks for it.
    const bool long_name = name_length > kMaxMemberName;
    Crc32 long_name_crc;
    if (long_name) {
      for (uint32_t i = 0; i < name_length; ++i) {
        const uint8_t b = buffer->ReadArchiveByte();
        member.AppendNameByte(b);
        long_name_crc.Add(b);
      }
    } else {
      buffer->ReadBytes(reinterpret_cast<uint8_t*>(member.StoredName.data()),
                        name_length);
      member.StoredLength = name_length;
    }
    Zip64Field z64;
    UnicodePathField unicode;
    ReadExtraFields(buffer, extra_length, &z64, &unicode, &member);
    // A header that the end of the file cuts short is not a member.
    if (buffer->PastEnd() || buffer->Failed()) return;
    ApplyZip64(z64, &size, &csize);
    if (unicode.present) {
      Crc32 stored_crc;
      if (!long_name)
        stored_crc.Add(reinterpret_cast<const uint8_t*>(member.StoredName.data()),
                       member.StoredLength);
      CheckUnicodeName(unicode, (long_name ? long_name_crc : stored_crc).Value(),
                       &member);
    }

    member.DataOffset = buffer->Position();
    member.Flags = flags;
    member.PackedKnown = (flags & kFlagDescriptor) == 0;
    member.Encrypted = (flags & kFlagEncrypted) != 0;
    bool after_descriptor = false;
    if (flags & kFlagDescriptor) {
      const uint64_t data_start = buffer->Position();
      after_descriptor =
          FindDataDescriptor(buffer, z64.present, &search, &size, &csize,
                             &member.Crc);
      // The CRC-32 and the sizes stand in the descriptor.
      member.PackedKnown = after_descriptor;
      if (buffer->Stopped()) return;
      if (!after_descriptor) buffer->SeekTo(data_start);
    }
    member.Size = size;
    member.CompressedSize = csize;
    member.Attr = 0;
    member.DataInPlace = member.Method == kMethodStored && !member.Encrypted &&
                         size == csize;
    visitor->Member(member);
    // The next header is most likely about as long as this one: past a
    // member's data, read that much and not a fixed window.
    buffer->SetSmallRead(kLocalHeaderSize + name_length + extra_length +
                         kNextNameSlack);
    if (!after_descriptor) buffer->Skip(csize);
    if (buffer->PastEnd()) return;
  }
}

}  // namespace kestra
