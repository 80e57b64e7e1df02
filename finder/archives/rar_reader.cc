#include "finder/archives/rar_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>

#include "finder/archives/archive_crc.h"
#include "finder/archives/header_cursor.h"
#include "finder/archives/rar_unicode_name.h"
#include "library/platform/date_time.h"

namespace kestra {

namespace {

/// "Rar!" 1Ah 07h, which both markers begin with.
constexpr uint8_t kMarkerStart[] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07};
constexpr size_t kMarkerStartLength = sizeof(kMarkerStart);

// RAR 1.5-4 blocks.
constexpr size_t kBlockBase = 7;  // CRC, type, flags, size
constexpr uint8_t kBlockArchive = 0x73;
constexpr uint8_t kBlockFile = 0x74;
constexpr uint8_t kBlockService = 0x7A;
constexpr uint8_t kBlockEnd = 0x7B;
constexpr uint16_t kFlagAddSize = 0x8000;
constexpr uint16_t kArchiveHeadersEncrypted = 0x0080;
constexpr uint16_t kFileSplitBefore = 0x0001;
constexpr uint16_t kFileSplitAfter = 0x0002;
constexpr uint16_t kFileEncrypted = 0x0004;
constexpr uint16_t kFileDictionaryBits = 0x00E0;  // all set: a directory
constexpr uint16_t kFileLarge = 0x0100;
constexpr uint16_t kFileUnicodeName = 0x0200;
/// The archive block's fields up to its reserved ones, which older
/// versions alone cover by the CRC.
constexpr uint16_t kArchiveFixedSize = 13;
/// The bytes of a name field kept for its Unicode name: a plain name of
/// kMaxMemberName bytes, its zero and the packed Unicode form of as many
/// characters. Bytes past them could only make a name that is cut anyway.
constexpr size_t kMaxNameField = 4 * kMaxMemberName;
/// The file block up to the name, without and with the high size fields.
constexpr uint16_t kFileFixedSize = 32;
constexpr uint16_t kFileLargeFixedSize = 40;
constexpr uint8_t kMethodStore4 = 0x30;

// RAR 5 headers.
constexpr uint64_t kHeaderMain = 1;
constexpr uint64_t kHeaderFile = 2;
constexpr uint64_t kHeaderEncryption = 4;
constexpr uint64_t kHeaderEnd = 5;
constexpr uint64_t kHasExtra = 0x0001;
constexpr uint64_t kHasData = 0x0002;
constexpr uint64_t kSplitBefore = 0x0008;
constexpr uint64_t kSplitAfter = 0x0010;
constexpr uint64_t kFileDirectory = 0x0001;
constexpr uint64_t kFileHasTime = 0x0002;
constexpr uint64_t kFileHasCrc = 0x0004;
constexpr uint64_t kExtraEncryption = 1;
constexpr uint64_t kExtraTime = 3;
constexpr uint64_t kTimeUnix = 0x0001;
constexpr uint64_t kTimeHasModification = 0x0002;
/// The largest header the format allows.
constexpr uint64_t kMaxHeader5 = 2 * 1024 * 1024;
/// Seconds from 1601 (the Windows file time's start) to 1970.
constexpr uint64_t kFileTimeToUnix = 11644473600ULL;

enum class Outcome {
  kEnd,        // the archive ended where it may end
  kDamaged,    // damaged, cut short or no archive at all
  kEncrypted,  // the headers are encrypted
  kQuiet,      // stopped or a read error: no message
};

/// Bounds the header bytes hashed in one file. Each header of an archive
/// is hashed once, so an archive needs at most its length; markers in a
/// stub, each followed by a large claimed header, would otherwise cost a
/// pass over that header per marker.
struct CrcBudget {
  uint64_t left = 0;
  bool spent = false;
};

/// The CRC-32 of count bytes from pos, or 0 with budget->spent set when
/// the budget does not cover them.
uint32_t CrcOf(BlockReader* buffer, CrcBudget* budget, uint64_t pos,
               uint64_t count) {
  if (count > budget->left) {
    budget->spent = true;
    budget->left = 0;
    return 0;
  }
  budget->left -= count;
  buffer->SeekTo(pos);
  Crc32 crc;
  for (uint64_t i = 0; i < count; ++i) crc.Add(buffer->ReadArchiveByte());
  return crc.Value();
}

uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
  return b > UINT64_MAX - a ? UINT64_MAX : a + b;
}

/// Searches from the buffer's position for "Rar!" 1Ah 07h followed by
/// 00h (returns 4) or 01h 00h (returns 5); the buffer then stands after
/// the marker. Returns 0 when none is found before the end; *resume is
/// where a later search goes on.
int FindMarker(BlockReader* buffer, uint64_t* resume) {
  size_t matched = 0;
  while (!buffer->PastEnd()) {
    const uint8_t b = buffer->ReadArchiveByte();
    if (b == kMarkerStart[matched]) {
      if (++matched < kMarkerStartLength) continue;
      *resume = buffer->Position();
      const uint8_t v = buffer->ReadArchiveByte();
      if (v == 0x00) return 4;
      if (v == 0x01 && buffer->ReadArchiveByte() == 0x00) return 5;
      if (buffer->PastEnd()) return 0;
      buffer->SeekTo(*resume);
      matched = 0;
    } else {
      matched = b == kMarkerStart[0] ? 1 : 0;
    }
  }
  return 0;
}

/// Ends the name of a directory, and its Unicode name when it has one,
/// with "/".
void MarkDirectory(ArchiveMember* member) {
  if (member->StoredLength == 0 ||
      member->StoredName[member->StoredLength - 1] != '/') {
    member->AppendNameByte('/');
  }
  if (member->UnicodeLength > 0 &&
      member->UnicodeName[member->UnicodeLength - 1] != '/') {
    member->AppendUnicodeByte('/');
  }
}

// ---- RAR 1.5 to 4 ----

/// Reads the fields of a checked file block whose fixed part stands at the
/// cursor (after the block's base fields) into member.
void TakeFile4(HeaderCursor* in, uint16_t flags, uint64_t data_start,
               ArchiveMember* member) {
  uint64_t packed = in->Le32();
  uint64_t size = in->Le32();
  in->Byte();   // host system
  const uint32_t data_crc = in->Le32();
  member->Time = in->Le32();
  in->Byte();   // version needed
  const uint8_t method = in->Byte();
  const uint16_t name_size = in->Le16();
  in->Le32();   // attributes
  if (flags & kFileLarge) {
    packed |= static_cast<uint64_t>(in->Le32()) << 32;
    size |= static_cast<uint64_t>(in->Le32()) << 32;
  }
  member->ClearName();
  // A Unicode name follows the plain one behind a zero byte.
  const bool unicode = (flags & kFileUnicodeName) != 0;
  std::array<uint8_t, kMaxNameField> field;
  size_t kept = 0;
  size_t zero = 0;
  bool zero_met = false;
  for (uint16_t i = 0; i < name_size; ++i) {
    const uint8_t b = in->Byte();
    if (in->Overrun()) break;
    if (kept < field.size()) field[kept++] = b;
    if (zero_met) continue;
    if (b == 0 && unicode) {
      zero = i;
      zero_met = true;
      continue;
    }
    member->AppendNameByte(b == '\\' ? '/' : b);
  }
  if (zero_met) {
    DecodeRar4UnicodeName(std::span<const uint8_t>(field.data(), kept), zero, member);
  }
  const bool directory = (flags & kFileDictionaryBits) == kFileDictionaryBits;
  if (directory) MarkDirectory(member);
  member->Size = directory ? 0 : size;
  member->CompressedSize = packed;
  member->Attr = 0;
  member->DataInPlace =
      !directory && method == kMethodStore4 && packed == size &&
      (flags & (kFileEncrypted | kFileSplitBefore | kFileSplitAfter)) == 0;
  member->DataOffset = data_start;
  // A stored member's bytes are read where they lie, checked by its CRC-32.
  member->PackedKnown = member->DataInPlace;
  member->Method = method;
  member->Crc = data_crc;
}

/// Walks the blocks from the buffer's position (after the marker). The
/// first block must be the archive block with a good CRC, or *not_here is
/// set and nothing is handed over.
Outcome WalkRar4(BlockReader* buffer, CrcBudget* budget,
                 ArchiveVisitor* visitor, bool* not_here) {
  ArchiveMember member;
  const uint64_t length = buffer->Length();
  bool first = true;
  for (;;) {
    if (buffer->Stopped() || buffer->Failed()) return Outcome::kQuiet;
    const uint64_t at = buffer->Position();
    if (at >= length) {
      if (first) *not_here = true;
      return first ? Outcome::kDamaged : Outcome::kEnd;
    }
    if (length - at < kBlockBase) {
      *not_here = first;
      return Outcome::kDamaged;
    }
    const uint16_t crc = buffer->Read16();
    const uint8_t type = buffer->ReadArchiveByte();
    const uint16_t flags = buffer->Read16();
    const uint16_t size = buffer->Read16();
    const bool fits = size >= kBlockBase && length - at >= size;
    const uint16_t fixed = type == kBlockFile || type == kBlockService
                               ? ((flags & kFileLarge) ? kFileLargeFixedSize
                                                       : kFileFixedSize)
                           : (flags & kFlagAddSize) ? kBlockBase + 4
                                                    : kBlockBase;
    bool good = fits && size >= fixed &&
                (CrcOf(buffer, budget, at + 2, size - 2) & 0xFFFF) == crc;
    if (!good && fits && type == kBlockArchive && size >= kArchiveFixedSize) {
      good = (CrcOf(buffer, budget, at + 2, kArchiveFixedSize - 2) & 0xFFFF) == crc;
    }
    if (buffer->Stopped() || buffer->Failed()) return Outcome::kQuiet;
    if (budget->spent) return Outcome::kDamaged;
    if (!good || (first && type != kBlockArchive)) {
      *not_here = first;
      return Outcome::kDamaged;
    }
    first = false;
    buffer->SeekTo(at + kBlockBase);
    HeaderCursor in(buffer, at + size);
    uint64_t data = 0;
    if (type == kBlockArchive) {
      if (flags & kArchiveHeadersEncrypted) return Outcome::kEncrypted;
    } else if (type == kBlockFile || type == kBlockService) {
      const uint64_t data_start = at + size;
      TakeFile4(&in, flags, data_start, &member);
      data = member.CompressedSize;
      if (SaturatingAdd(data_start, data) > length) member.DataInPlace = false;
      if (type == kBlockFile) visitor->Member(member);
    } else if (type == kBlockEnd) {
      return Outcome::kEnd;
    } else if (flags & kFlagAddSize) {
      data = in.Le32();
    }
    const uint64_t next = SaturatingAdd(at + size, data);
    if (next > length) return Outcome::kDamaged;
    buffer->SeekTo(next);
  }
}

// ---- RAR 5 ----

/// Reads a vint: seven bits a byte, low bits first, the high bit saying
/// that another byte follows. At most ten bytes; a longer one or one that
/// overflows marks the cursor overrun.
uint64_t Vint(HeaderCursor* in) {
  uint64_t v = 0;
  for (int shift = 0; shift < 70; shift += 7) {
    const uint8_t b = in->Byte();
    if (in->Overrun()) return 0;
    const uint64_t bits = b & 0x7F;
    if (shift == 63 && bits > 1) break;
    v |= bits << shift;
    if ((b & 0x80) == 0) return v;
  }
  // Too long: treat as a header that does not hold.
  in->Skip(UINT64_MAX);
  return 0;
}

/// A Windows file time (100 ns steps since 1601) as a POSIX time.
time_t FromFileTime(uint64_t ft) {
  const uint64_t seconds = ft / 10000000ULL;
  return static_cast<time_t>(static_cast<int64_t>(seconds) -
                             static_cast<int64_t>(kFileTimeToUnix));
}

/// Walks the extra area of a file header (the cursor covers it), noting
/// encryption and the modification time of the time record.
void ReadFileExtra5(BlockReader* buffer, HeaderCursor* area, bool* encrypted,
                    bool* has_time, time_t* mtime) {
  while (area->Left() > 0 && !area->Overrun()) {
    const uint64_t size = Vint(area);
    if (area->Overrun() || size == 0 || size > area->Left()) return;
    const uint64_t record_end = buffer->Position() + size;
    HeaderCursor record(buffer, record_end);
    const uint64_t type = Vint(&record);
    if (type == kExtraEncryption) {
      *encrypted = true;
    } else if (type == kExtraTime) {
      const uint64_t flags = Vint(&record);
      if (flags & kTimeHasModification) {
        const time_t t = (flags & kTimeUnix)
                             ? static_cast<time_t>(record.Le32())
                             : FromFileTime(record.Le64());
        if (!record.Overrun()) {
          *has_time = true;
          *mtime = t;
        }
      }
    }
    buffer->SeekTo(record_end);
  }
}

/// Reads a checked file header's fields after its common ones into member.
/// The cursor covers the header up to its extra area.
void TakeFile5(BlockReader* buffer, HeaderCursor* in, uint64_t extra_start,
               uint64_t extra_end, uint64_t header_flags, uint64_t data_size,
               uint64_t data_start, ArchiveMember* member) {
  const uint64_t file_flags = Vint(in);
  const uint64_t size = Vint(in);
  Vint(in);  // attributes
  bool has_time = false;
  time_t mtime = 0;
  if (file_flags & kFileHasTime) {
    mtime = static_cast<time_t>(in->Le32());
    has_time = true;
  }
  const bool has_crc = (file_flags & kFileHasCrc) != 0;
  const uint32_t data_crc = has_crc ? in->Le32() : 0;
  const uint64_t compression = Vint(in);
  Vint(in);  // host system
  const uint64_t name_size = Vint(in);
  member->ClearName();
  for (uint64_t i = 0; i < name_size; ++i) {
    const uint8_t b = in->Byte();
    if (in->Overrun()) break;
    member->AppendNameByte(b);
  }
  bool encrypted = false;
  if (extra_end > extra_start) {
    buffer->SeekTo(extra_start);
    HeaderCursor area(buffer, extra_end);
    ReadFileExtra5(buffer, &area, &encrypted, &has_time, &mtime);
  }
  const bool directory = (file_flags & kFileDirectory) != 0;
  if (directory) MarkDirectory(member);
  member->Size = directory ? 0 : size;
  member->CompressedSize = data_size;
  member->Time = has_time ? PackUnixTime(mtime) : 0;
  member->Attr = 0;
  const uint64_t method = (compression >> 7) & 7;
  member->DataInPlace = !directory && method == 0 && !encrypted &&
                        data_size == size &&
                        (header_flags & (kSplitBefore | kSplitAfter)) == 0;
  member->DataOffset = data_start;
  // Methods are numbered as RAR 1.5-4 numbers them (30h stores). A stored
  // member with a CRC-32 is read where it lies and checked by it.
  member->Method = static_cast<uint16_t>(kMethodStore4 + method);
  member->PackedKnown = member->DataInPlace && has_crc;
  member->Crc = data_crc;
}

/// Walks the headers from the buffer's position (after the marker). The
/// first header must pass its check and be the main or encryption header,
/// or *not_here is set and nothing is handed over.
Outcome WalkRar5(BlockReader* buffer, CrcBudget* budget,
                 ArchiveVisitor* visitor, bool* not_here) {
  ArchiveMember member;
  const uint64_t length = buffer->Length();
  bool first = true;
  for (;;) {
    if (buffer->Stopped() || buffer->Failed()) return Outcome::kQuiet;
    const uint64_t at = buffer->Position();
    // Every archive ends with its end header; the end of the file before
    // it means the archive was cut.
    if (at >= length) {
      *not_here = first;
      return Outcome::kDamaged;
    }
    HeaderCursor prefix(buffer, length);
    const uint32_t crc = prefix.Le32();
    const uint64_t size = Vint(&prefix);
    const uint64_t body = buffer->Position();
    const bool fits = !prefix.Overrun() && size > 0 && size <= kMaxHeader5 &&
                      length - body >= size;
    const bool good = fits && CrcOf(buffer, budget, at + 4, body + size - at - 4) == crc;
    if (buffer->Stopped() || buffer->Failed()) return Outcome::kQuiet;
    if (budget->spent) return Outcome::kDamaged;
    const uint64_t end = body + size;
    buffer->SeekTo(body);
    HeaderCursor in(buffer, good ? end : body);
    const uint64_t type = Vint(&in);
    if (!good || (first && type != kHeaderMain && type != kHeaderEncryption)) {
      *not_here = first;
      return Outcome::kDamaged;
    }
    first = false;
    const uint64_t flags = Vint(&in);
    const uint64_t extra_size = (flags & kHasExtra) ? Vint(&in) : 0;
    const uint64_t data_size = (flags & kHasData) ? Vint(&in) : 0;
    if (in.Overrun() || extra_size > in.Left()) return Outcome::kDamaged;
    if (type == kHeaderEncryption) return Outcome::kEncrypted;
    if (type == kHeaderEnd) return Outcome::kEnd;
    if (type == kHeaderFile) {
      const uint64_t extra_start = end - extra_size;
      HeaderCursor fields(buffer, extra_start);
      TakeFile5(buffer, &fields, extra_start, end, flags, data_size, end,
                &member);
      if (SaturatingAdd(end, data_size) > length) member.DataInPlace = false;
      visitor->Member(member);
    }
    const uint64_t next = SaturatingAdd(end, data_size);
    if (next > length) return Outcome::kDamaged;
    buffer->SeekTo(next);
  }
}

}  // namespace

void ReadRarMembers(ArchiveSource* source, BlockReader* buffer,
                    ArchiveVisitor* visitor) {
  buffer->Open(source, 0);
  Outcome outcome = Outcome::kDamaged;
  uint64_t resume = 0;
  CrcBudget budget;
  const uint64_t length = buffer->Length();
  budget.left = length > UINT64_MAX / 2 - (1 << 20) ? UINT64_MAX
                                                     : 2 * length + (1 << 20);
  for (;;) {
    if (buffer->Stopped() || buffer->Failed()) return;
    const int version = FindMarker(buffer, &resume);
    if (buffer->Stopped() || buffer->Failed()) return;
    if (version == 0) {
      outcome = Outcome::kDamaged;
      break;
    }
    // A marker in a stub that no archive header follows is passed over.
    bool not_here = false;
    outcome = version == 4 ? WalkRar4(buffer, &budget, visitor, &not_here)
                           : WalkRar5(buffer, &budget, visitor, &not_here);
    if (!not_here) break;
    buffer->SeekTo(resume);
  }
  switch (outcome) {
    case Outcome::kDamaged:
      visitor->Message(kRarDamaged);
      visitor->Message("");
      break;
    case Outcome::kEncrypted:
      visitor->Message(kRarListEncrypted);
      visitor->Message("");
      break;
    case Outcome::kEnd:
    case Outcome::kQuiet:
      break;
  }
}

}  // namespace kestra
