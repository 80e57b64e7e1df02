#include "finder/archives/member_bytes.h"

#include <algorithm>

#include "finder/archives/arj_decoder.h"
#include "finder/archives/implode_decoder.h"
#include "finder/archives/libarchive_reader.h"
#include "finder/archives/reduce_decoder.h"
#include "finder/archives/shrink_decoder.h"
#include "finder/archives/zlib_inflate.h"

namespace kestra {

namespace {

constexpr uint16_t kStored = 0;
constexpr uint16_t kArcOldStored = 1;
constexpr uint16_t kArcStored = 2;
constexpr uint16_t kRarStored = 0x30;

/// Whether the methods here read kind's method: stored, deflate and the
/// old PKZIP methods of ZIP, ARJ's methods 0 to 4, and the stored members
/// of ARC and RAR 1.5-4.
bool OwnMethod(ArchiveKind kind, uint16_t method) {
  switch (kind) {
    case ArchiveKind::kZip:
      return method <= 6 || method == 8;
    case ArchiveKind::kArj:
      return method <= 4;
    case ArchiveKind::kArc:
      return method == kArcOldStored || method == kArcStored;
    case ArchiveKind::kRar:
      return method == kRarStored;
    default:
      return false;
  }
}

/// Whether method of kind stores the bytes as they are.
bool StoredMethod(ArchiveKind kind, uint16_t method) {
  switch (kind) {
    case ArchiveKind::kArc:
      return method == kArcOldStored || method == kArcStored;
    case ArchiveKind::kRar:
      return method == kRarStored;
    default:
      return method == kStored;
  }
}

/// Whether kind keeps no check of a member's bytes, so that a member
/// whose bytes lie in place is read there unchecked.
bool KeepsNoCheck(ArchiveKind kind) {
  return kind == ArchiveKind::kTar || kind == ArchiveKind::kIso;
}

/// Every other kind and method, through libarchive: the first cap bytes,
/// or nothing. libarchive checks what the kind lets it check.
UnpackResult UnpackWithLibarchiveResult(ArchiveKind kind, ArchiveSource* source,
                                        const ArchiveMember& member, size_t cap,
                                        BlockReader* buffer, std::string* out) {
  if (buffer->Stopped()) return UnpackResult::kStopped;
  switch (UnpackWithLibarchive(kind, source, member, cap, buffer->GetStopQuery(), out)) {
    case LibarchiveUnpack::kDone:
      return out->size() == member.Size ? UnpackResult::kComplete : UnpackResult::kCapped;
    case LibarchiveUnpack::kNotFound:
      out->clear();
      return UnpackResult::kUnsupported;
    case LibarchiveUnpack::kFailed:
      break;
  }
  out->clear();
  return buffer->Stopped() ? UnpackResult::kStopped : UnpackResult::kDamaged;
}

/// The packed bytes read for at most cap unpacked ones: enough for every
/// method's worst honest case (about two bytes a byte, and its tables),
/// so that a hostile stream that unpacks to nothing still ends soon.
uint64_t PackedBudget(size_t cap) { return uint64_t{cap} * 4 + 65536; }

UnpackResult ReadStored(PackedInput* in, const PackedMember& packed, size_t cap,
                        std::string* out) {
  UnpackedOutput output(packed, cap, out);
  while (!output.Full()) {
    const uint8_t b = in->Byte();
    if (in->Overrun()) break;
    output.Put(b);
  }
  return output.Finish(in->Stopped(), in->Overrun());
}

}  // namespace

UnpackResult ReadMemberBytes(ArchiveKind kind, ArchiveSource* source,
                             const ArchiveMember& member, size_t cap,
                             BlockReader* buffer, std::string* out,
                             bool buffer_on_source) {
  out->clear();
  if (member.Encrypted) return UnpackResult::kUnsupported;
  // A tar or ISO member whose bytes lie in place is read there: libarchive
  // would walk the archive from its start to find it.
  const bool unchecked = KeepsNoCheck(kind) && member.DataInPlace;
  if (!unchecked && (!member.PackedKnown || !OwnMethod(kind, member.Method))) {
    return UnpackWithLibarchiveResult(kind, source, member, cap, buffer, out);
  }
  PackedMember packed;
  packed.Size = member.Size;
  packed.Crc = member.Crc;
  packed.Flags = member.Flags;
  packed.Check = unchecked                   ? DataCheck::kNone
                 : kind == ArchiveKind::kArc ? DataCheck::kCrc16
                                             : DataCheck::kCrc32;
  if (!buffer_on_source || buffer->Failed() || buffer->Stopped()) buffer->Open(source);
  buffer->SeekTo(member.DataOffset);
  const uint16_t method = member.Method;
  if (unchecked || StoredMethod(kind, method)) {
    // Stored data is as long as the member.
    if (member.CompressedSize != member.Size) return UnpackResult::kDamaged;
    PackedInput in(buffer, member.CompressedSize);
    return ReadStored(&in, packed, cap, out);
  }
  PackedInput in(buffer, std::min(member.CompressedSize, PackedBudget(cap)));
  if (kind == ArchiveKind::kZip) {
    switch (method) {
      case 1:
        return Unshrink(&in, packed, cap, out);
      case 2:
      case 3:
      case 4:
      case 5:
        return Unreduce(&in, packed, method - 1, cap, out);
      case 6:
        return Explode(&in, packed, cap, out);
      case 8:
        return Inflate(&in, packed, cap, out);
      default:
        return UnpackResult::kUnsupported;
    }
  }
  if (kind == ArchiveKind::kArj) {
    if (method >= 1 && method <= 3) return ArjDecode(&in, packed, cap, out);
    if (method == 4) return ArjDecodeFast(&in, packed, cap, out);
  }
  return UnpackResult::kUnsupported;
}

}  // namespace kestra
