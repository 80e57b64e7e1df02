#include "finder/archives/tar_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string_view>

#include "library/platform/date_time.h"

namespace kestra {

namespace {

constexpr size_t kBlock = 512;
constexpr size_t kNameAt = 0;
constexpr size_t kNameSize = 100;
constexpr size_t kSizeAt = 124;
constexpr size_t kMtimeAt = 136;
constexpr size_t kNumberSize = 12;
constexpr size_t kChecksumAt = 148;
constexpr size_t kChecksumSize = 8;
constexpr size_t kTypeAt = 156;
constexpr size_t kMagicAt = 257;
constexpr size_t kPrefixAt = 345;
constexpr size_t kPrefixSize = 155;
/// The real size of an old GNU sparse file.
constexpr size_t kGnuRealSizeAt = 483;
/// Pax headers are read up to this many bytes; the rest is passed over.
constexpr uint64_t kMaxPaxRead = 1 << 20;

/// What the entries before a member (pax header, GNU long name) say about
/// it.
struct Pending {
  ArchiveMember name;  // only the name fields are used
  bool has_name = false;
  bool has_size = false;
  uint64_t size = 0;
  bool has_mtime = false;
  int64_t mtime = 0;
  /// A GNU sparse file in a pax archive: its data are the parts that are
  /// not holes (after a map of them in format 1.0), so they do not lie in
  /// place, and its real name and size come from the pax records.
  bool sparse = false;
  ArchiveMember sparse_name;
  bool has_sparse_name = false;
  bool has_real_size = false;
  uint64_t real_size = 0;
  void Clear() {
    has_name = has_size = has_mtime = false;
    sparse = has_sparse_name = has_real_size = false;
    name.ClearName();
  }
};

/// Reads a numeric field: octal digits after optional blanks, ended by a
/// blank or zero byte, or a big-endian binary number when the first byte
/// has its high bit set (negative ones read as 0). False for anything
/// else.
bool ParseNumber(const uint8_t* field, size_t size, uint64_t* out) {
  if (field[0] & 0x80) {
    if (field[0] == 0xFF) {
      *out = 0;
      return true;
    }
    uint64_t v = field[0] & 0x3F;
    for (size_t i = 1; i < size; ++i) {
      if (v >> 56) return false;
      v = (v << 8) | field[i];
    }
    *out = v;
    return true;
  }
  size_t i = 0;
  while (i < size && field[i] == ' ') ++i;
  uint64_t v = 0;
  size_t digits = 0;
  for (; i < size && field[i] >= '0' && field[i] <= '7'; ++i, ++digits) {
    if (v >> 61) return false;
    v = (v << 3) | static_cast<uint64_t>(field[i] - '0');
  }
  for (; i < size; ++i) {
    if (field[i] != ' ' && field[i] != 0) return false;
  }
  *out = v;
  return true;
}

/// The sums of a header block's bytes that its checks need, in one pass:
/// the bytes as unsigned numbers, and how many of them are 80h or more
/// (each of which counts 256 less as a signed byte).
struct HeaderSums {
  int64_t unsigned_sum = 0;
  int64_t high_bytes = 0;
};

HeaderSums SumOf(const uint8_t* bytes, size_t count) {
  uint32_t sum = 0;
  uint32_t high = 0;
  for (size_t i = 0; i < count; ++i) {
    sum += bytes[i];
    high += bytes[i] >> 7;
  }
  return {sum, high};
}

/// Whether the stored checksum matches the header's bytes summed with the
/// checksum field taken as blanks, as unsigned or (older programs) signed
/// bytes. whole holds the sums of the whole block.
bool ChecksumHolds(const uint8_t* header, const HeaderSums& whole) {
  uint64_t stored = 0;
  if (!ParseNumber(header + kChecksumAt, kChecksumSize, &stored)) return false;
  const HeaderSums field = SumOf(header + kChecksumAt, kChecksumSize);
  const int64_t unsigned_sum =
      whole.unsigned_sum - field.unsigned_sum + ' ' * int64_t{kChecksumSize};
  const int64_t signed_sum =
      unsigned_sum - 256 * (whole.high_bytes - field.high_bytes);
  return static_cast<int64_t>(stored) == unsigned_sum ||
         static_cast<int64_t>(stored) == signed_sum;
}

/// The field's bytes up to its first zero byte.
size_t FieldLength(const uint8_t* field, size_t size) {
  const void* zero = std::memchr(field, 0, size);
  return zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - field)
              : size;
}

/// Reads a decimal number of a pax value; a fraction and anything after
/// it are ignored, a leading "-" gives a negative number.
void TakeDecimal(const uint8_t* value, size_t length, bool* negative,
                 uint64_t* out) {
  uint64_t v = 0;
  size_t i = 0;
  *negative = length > 0 && value[0] == '-';
  if (*negative) ++i;
  for (; i < length && value[i] >= '0' && value[i] <= '9'; ++i) {
    v = v > (UINT64_MAX - 9) / 10 ? UINT64_MAX : v * 10 + (value[i] - '0');
  }
  *out = v;
}

/// Reads the records ("LENGTH KEY=VALUE\n") of a pax extended header of
/// size bytes at the buffer's position, keeping path, size and mtime.
/// Reads at most kMaxPaxRead bytes; a malformed record ends the reading.
void ReadPax(BlockReader* buffer, uint64_t size, Pending* pending) {
  const uint64_t limit = size < kMaxPaxRead ? size : kMaxPaxRead;
  uint64_t used = 0;
  // Short values (numbers) are kept here; a path goes into the name.
  uint8_t value[32];
  while (used < limit) {
    if (buffer->Stopped()) return;
    uint64_t record = 0;
    uint64_t at = 0;  // bytes of this record read
    uint8_t b = 0;
    for (;;) {
      if (used + at >= limit) return;
      b = buffer->ReadArchiveByte();
      ++at;
      if (b == ' ') break;
      if (b < '0' || b > '9' || at > 20) return;
      record = record * 10 + (b - '0');
    }
    if (record <= at || record > limit - used) return;
    char key[24];
    size_t key_length = 0;
    bool key_done = false;
    while (at < record) {
      b = buffer->ReadArchiveByte();
      ++at;
      if (b == '=') {
        key_done = true;
        break;
      }
      if (key_length < sizeof(key)) key[key_length] = static_cast<char>(b);
      ++key_length;
    }
    if (!key_done || at >= record) return;
    const std::string_view name(key, key_length < sizeof(key) ? key_length : 0);
    const uint64_t value_length = record - at - 1;  // without the newline
    const bool is_path = name == "path";
    const bool is_sparse_name = name == "GNU.sparse.name";
    ArchiveMember* path = is_path          ? &pending->name
                          : is_sparse_name ? &pending->sparse_name
                                           : nullptr;
    if (path != nullptr) path->ClearName();
    size_t kept = 0;
    for (uint64_t i = 0; i < value_length; ++i) {
      b = buffer->ReadArchiveByte();
      if (path != nullptr) path->AppendNameByte(b);
      if (kept < sizeof(value)) value[kept++] = b;
    }
    buffer->ReadArchiveByte();  // the newline
    used += record;
    bool negative = false;
    uint64_t number = 0;
    if (name.starts_with("GNU.sparse.")) pending->sparse = true;
    if (is_path) {
      pending->has_name = true;
    } else if (is_sparse_name) {
      pending->has_sparse_name = true;
    } else if (name == "GNU.sparse.realsize" || name == "GNU.sparse.size") {
      // The size of the file with its holes (format 1.0, formats 0.x).
      TakeDecimal(value, kept, &negative, &number);
      if (!negative) {
        pending->has_real_size = true;
        pending->real_size = number;
      }
    } else if (name == "size") {
      TakeDecimal(value, kept, &negative, &number);
      if (!negative) {
        pending->has_size = true;
        pending->size = number;
      }
    } else if (name == "mtime") {
      TakeDecimal(value, kept, &negative, &number);
      const int64_t magnitude =
          number > INT64_MAX ? INT64_MAX : static_cast<int64_t>(number);
      pending->has_mtime = true;
      pending->mtime = negative ? -magnitude : magnitude;
    }
  }
}

/// Reads a GNU long name of size bytes at the buffer's position: its
/// bytes up to the first zero.
void ReadLongName(BlockReader* buffer, uint64_t size, Pending* pending) {
  pending->name.ClearName();
  pending->has_name = true;
  bool ended = false;
  for (uint64_t i = 0; i < size && i < kMaxMemberName + 1; ++i) {
    const uint8_t b = buffer->ReadArchiveByte();
    if (b == 0) ended = true;
    if (!ended) pending->name.AppendNameByte(b);
  }
}

enum class Outcome { kEnd, kDamaged, kQuiet };

Outcome Walk(BlockReader* buffer, ArchiveVisitor* visitor) {
  ArchiveMember member;
  Pending pending;
  uint8_t header[kBlock];
  const uint64_t length = buffer->Length();
  bool first = true;
  for (;;) {
    if (buffer->Stopped() || buffer->Failed()) return Outcome::kQuiet;
    const uint64_t at = buffer->Position();
    if (at >= length) return first ? Outcome::kDamaged : Outcome::kEnd;
    if (length - at < kBlock) return Outcome::kDamaged;
    buffer->ReadBytes(header, kBlock);
    if (buffer->Stopped() || buffer->Failed()) return Outcome::kQuiet;
    const HeaderSums sums = SumOf(header, kBlock);
    // A block of zeros ends the archive (two of them, written whole); an
    // empty archive is nothing else.
    if (sums.unsigned_sum == 0) return Outcome::kEnd;
    uint64_t size = 0;
    uint64_t mtime = 0;
    if (!ChecksumHolds(header, sums) ||
        !ParseNumber(header + kSizeAt, kNumberSize, &size) ||
        !ParseNumber(header + kMtimeAt, kNumberSize, &mtime)) {
      return Outcome::kDamaged;
    }
    first = false;
    const uint8_t type = header[kTypeAt];
    const uint64_t data_start = at + kBlock;
    if (type == 'x' || type == 'L') {
      // These describe the next header.
      if (type == 'x') {
        ReadPax(buffer, size, &pending);
      } else {
        ReadLongName(buffer, size, &pending);
      }
    } else if (type != 'g' && type != 'K' && type != 'V') {
      const bool ustar = std::memcmp(header + kMagicAt, "ustar\0", 6) == 0;
      member.ClearName();
      // A sparse file's real name stands in for the name it was stored
      // under (GNUSparseFile.N/NAME).
      const ArchiveMember* named = pending.has_sparse_name ? &pending.sparse_name
                                   : pending.has_name      ? &pending.name
                                                           : nullptr;
      if (named != nullptr) {
        for (size_t i = 0; i < named->StoredLength; ++i)
          member.AppendNameByte(static_cast<uint8_t>(named->StoredName[i]));
        member.NameCut = member.NameCut || named->NameCut;
      } else {
        const size_t prefix = ustar ? FieldLength(header + kPrefixAt, kPrefixSize) : 0;
        for (size_t i = 0; i < prefix; ++i) member.AppendNameByte(header[kPrefixAt + i]);
        if (prefix > 0) member.AppendNameByte('/');
        const size_t name = FieldLength(header + kNameAt, kNameSize);
        for (size_t i = 0; i < name; ++i) member.AppendNameByte(header[kNameAt + i]);
      }
      if (pending.has_size) size = pending.size;
      const int64_t when =
          pending.has_mtime ? pending.mtime
                            : (mtime > INT64_MAX ? INT64_MAX : static_cast<int64_t>(mtime));
      const bool regular = type == '0' || type == 0 || type == '7';
      const bool ends_in_slash =
          member.StoredLength > 0 && member.StoredName[member.StoredLength - 1] == '/';
      // A GNU dump directory ('D') holds the list of its names as data.
      const bool directory =
          type == '5' || type == 'D' || (regular && ends_in_slash);
      // Links, devices, FIFOs and directories hold no data.
      if (type >= '1' && type <= '6') size = 0;
      if (directory && !ends_in_slash) member.AppendNameByte('/');
      member.Size = directory ? 0 : size;
      if (type == 'S') {
        uint64_t real = 0;
        if (ParseNumber(header + kGnuRealSizeAt, kNumberSize, &real)) member.Size = real;
      }
      if (pending.has_real_size && !directory) member.Size = pending.real_size;
      member.CompressedSize = member.Size;
      member.Time = PackUnixTime(static_cast<time_t>(when));
      member.Attr = 0;
      member.DataInPlace =
          regular && !directory && !pending.sparse && size <= length - data_start;
      member.DataOffset = data_start;
      visitor->Member(member);
      pending.Clear();
    }
    const uint64_t padded = size > UINT64_MAX - (kBlock - 1)
                                ? UINT64_MAX - (kBlock - 1)
                                : (size + kBlock - 1) / kBlock * kBlock;
    if (padded > length - data_start) {
      // The data run past the end; a last member whose padding alone is
      // missing counts as whole.
      if (size > length - data_start) return Outcome::kDamaged;
      return Outcome::kEnd;
    }
    buffer->SeekTo(data_start + padded);
  }
}

}  // namespace

void ReadTarMembers(ArchiveSource* source, BlockReader* buffer,
                    ArchiveVisitor* visitor) {
  buffer->Open(source, 0);
  if (Walk(buffer, visitor) == Outcome::kDamaged) {
    visitor->Message(kTarDamaged);
    visitor->Message("");
  }
}

}  // namespace kestra
