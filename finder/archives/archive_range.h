// A range of bytes to read an archive from, for archives inside archives:
// a member stored in place in the outer archive's source (an offset and a
// length), or a member unpacked into memory. A whole file is the file's
// own source.
#ifndef KESTRA_FINDER_ARCHIVES_ARCHIVE_RANGE_H_
#define KESTRA_FINDER_ARCHIVES_ARCHIVE_RANGE_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "finder/archives/archive_member.h"
#include "finder/archives/archive_source.h"
#include "finder/archives/block_reader.h"

namespace kestra {

/// The bytes [offset, offset + length) of another source, which must
/// outlive it and hold them.
class ArchiveRange : public ArchiveSource {
 public:
  ArchiveRange(ArchiveSource* outer, uint64_t offset, uint64_t length)
      : outer_(outer), offset_(offset), length_(length) {}
  uint64_t Length() const override { return length_; }
  int64_t ReadAt(uint64_t pos, uint8_t* out, size_t count) override;

 private:
  ArchiveSource* outer_;
  uint64_t offset_;
  uint64_t length_;
};

/// The source to read member (of an archive of kind, read from outer) as
/// an archive from: a range of outer when its data lies there in place,
/// else its bytes unpacked into memory when its size is at most
/// unpack_limit (0 unpacks nothing), by whatever unpacks the member's
/// method (ReadMemberBytes: zlib, the own decoders, libarchive); null when
/// it is neither, or when its unpacking fails, stops or gives other bytes
/// than its CRC-32 tells. The unpacking reads through buffer, whose
/// stop question ends it; buffer is left on outer.
std::unique_ptr<ArchiveSource> OpenMemberAsArchive(ArchiveKind kind,
                                                   ArchiveSource* outer,
                                                   const ArchiveMember& member,
                                                   uint64_t unpack_limit,
                                                   BlockReader* buffer);

}  // namespace kestra

#endif  // KESTRA_FINDER_ARCHIVES_ARCHIVE_RANGE_H_
