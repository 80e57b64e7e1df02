// What an archive reader hands over: one record per member header it
// meets, and the text of its format messages.
#ifndef KESTRA_FINDER_ARCHIVES_ARCHIVE_MEMBER_H_
#define KESTRA_FINDER_ARCHIVES_ARCHIVE_MEMBER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kestra {

/// The archive kinds, in the order a directory's archives are listed
/// (plain and compressed tar are listed together, in directory order).
enum class ArchiveKind {
  kLzh,
  kZip,
  kArj,
  kRar,
  kSevenZip,
  kCabinet,
  kArc,  ///< ARC and PAK
  kTar,
  kCompressedTar,  ///< tar through gzip, bzip2, xz or zstd
  kIso,
};

/// Whether members of kind are shown, matched, filtered and counted as
/// ZIP members are: every kind but LZH and ARJ.
constexpr bool ListedAsZip(ArchiveKind kind) {
  return kind != ArchiveKind::kLzh && kind != ArchiveKind::kArj;
}

/// Whether kind keeps a compressed size per member, which the totals then
/// count; the others count the member's size.
constexpr bool KeepsCompressedSize(ArchiveKind kind) {
  return kind == ArchiveKind::kLzh || kind == ArchiveKind::kZip ||
         kind == ArchiveKind::kArj || kind == ArchiveKind::kRar ||
         kind == ArchiveKind::kArc;
}

/// Characters of a member's stored name that a reader keeps. Longer names
/// are cut; the listing itself uses only the first 12.
constexpr size_t kMaxMemberName = 255;

/// Characters of a member's name that are shown and compared.
constexpr size_t kMemberNameWidth = 12;

/// One member as its header gives it. The reader fills the same record for
/// every member, so nothing is allocated per member.
struct ArchiveMember {
  /// The stored name (path included, with "\" or "/"), case kept, at most
  /// kMaxMemberName bytes.
  std::array<char, kMaxMemberName> StoredName{};
  size_t StoredLength = 0;
  /// Bytes of the stored name beyond kMaxMemberName were dropped.
  bool NameCut = false;
  /// The name in UTF-8 that a ZIP member's Unicode path field gives for
  /// its stored name, at most kMaxMemberName bytes; empty when the member
  /// has none that holds.
  std::array<char, kMaxMemberName> UnicodeName{};
  size_t UnicodeLength = 0;
  /// Bytes of the Unicode name beyond kMaxMemberName were dropped.
  bool UnicodeCut = false;
  /// The uncompressed size.
  uint64_t Size = 0;
  /// The compressed size: the data skipped and the amount the totals add.
  uint64_t CompressedSize = 0;
  /// Packed DOS date-time: date in the high 16 bits, time in the low.
  uint32_t Time = 0;
  /// DOS attribute bits as the format presents them (always 0 for ZIP).
  uint8_t Attr = 0;
  /// True when the member's Size bytes lie uncompressed and unencrypted
  /// in the source at DataOffset, so an archive stored as this member can
  /// be read in place rather than unpacked.
  bool DataInPlace = false;
  /// Where the member's data starts in the source (meaningful when
  /// DataInPlace is true, or PackedKnown).
  uint64_t DataOffset = 0;
  /// True when the reader knows where the member's packed data starts
  /// (DataOffset), how it is packed (Method) and its CRC-32 (Crc), so
  /// that its bytes can be unpacked.
  bool PackedKnown = false;
  /// The packing method as the format numbers it (ZIP: 0 stored, 1
  /// shrink, 2-5 reduce, 6 implode, 8 deflate; ARJ: 0 stored, 1-4; LZH:
  /// its method id "-lhX-" as ('h' << 8 | 'X'); ARC: its method byte, 1
  /// and 2 stored; RAR: 30h stored to 35h best, RAR 5's 0 to 5 as 30h to
  /// 35h).
  uint16_t Method = 0;
  /// The format's flags: ZIP's general purpose flags, ARJ's flag byte.
  uint16_t Flags = 0;
  /// The CRC-32 of the unpacked data.
  uint32_t Crc = 0;
  /// The member's data is encrypted.
  bool Encrypted = false;

  /// The stored name as a view into this record.
  std::string_view Name() const {
    return std::string_view(StoredName.data(), StoredLength);
  }

  /// The Unicode name as a view into this record.
  std::string_view Unicode() const {
    return std::string_view(UnicodeName.data(), UnicodeLength);
  }

  /// Starts a new name: no stored name and no Unicode name.
  void ClearName() {
    StoredLength = 0;
    NameCut = false;
    ClearUnicodeName();
  }

  /// Appends one byte of the stored name, dropping what exceeds the limit.
  void AppendNameByte(uint8_t b) {
    if (StoredLength < kMaxMemberName) {
      StoredName[StoredLength++] = static_cast<char>(b);
    } else {
      NameCut = true;
    }
  }

  /// Drops the Unicode name.
  void ClearUnicodeName() {
    UnicodeLength = 0;
    UnicodeCut = false;
  }

  /// Appends one byte of the Unicode name, dropping what exceeds the limit.
  void AppendUnicodeByte(uint8_t b) {
    if (UnicodeLength < kMaxMemberName) {
      UnicodeName[UnicodeLength++] = static_cast<char>(b);
    } else {
      UnicodeCut = true;
    }
  }
};

/// Whether name is UTF-8. A name cut at kMaxMemberName bytes (cut) may end
/// in a sequence that the cut left incomplete; that tail does not count.
bool IsUtf8MemberName(std::string_view name, bool cut);

/// Receives what a reader finds in one archive.
class ArchiveVisitor {
 public:
  virtual ~ArchiveVisitor() = default;

  /// Called once for every complete member header, in stored order. A
  /// header that the end of the file cuts short is not handed over.
  virtual void Member(const ArchiveMember& member) = 0;

  /// A line of the reader's format message. Message lines are written as
  /// they stand, without a pager step.
  virtual void Message(std::string_view line) = 0;
};

}  // namespace kestra

#endif  // KESTRA_FINDER_ARCHIVES_ARCHIVE_MEMBER_H_
