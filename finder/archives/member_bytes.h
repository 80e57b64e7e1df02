// One call that gives the first bytes of an archive member, unpacked:
// stored data read in place, deflate through zlib, and the own decoders
// for the methods no library reads (PKZIP's shrink, reduce and implode,
// ARJ's methods 1 to 4).
#ifndef KESTRA_FINDER_ARCHIVES_MEMBER_BYTES_H_
#define KESTRA_FINDER_ARCHIVES_MEMBER_BYTES_H_

#include <cstddef>
#include <string>

#include "finder/archives/archive_member.h"
#include "finder/archives/archive_source.h"
#include "finder/archives/block_reader.h"
#include "finder/archives/packed_input.h"

namespace kestra {

/// Unpacks at most cap bytes of member, as the reader of kind handed it
/// over, from the archive in source, reading through buffer (whose stop
/// question ends it). Never reads more packed data than the member has,
/// nor, for a packed member, more than a few times cap: a member of any
/// size costs about what its first cap bytes cost.
///
/// Stored members of ARC (checked by their CRC-16) and RAR 1.5-4 (by
/// their CRC-32) are read where they lie, as are the members of tar and
/// ISO 9660 whose bytes lie in place (those kinds keep no check).
/// Members of other kinds and methods (LZH, packed RAR, 7-Zip, ...) go to
/// libarchive, which gives their first cap bytes. An encrypted member,
/// and one nothing here reads, give kUnsupported.
///
/// buffer_on_source tells that buffer was last opened on source, by the
/// walk of its headers that found member: the bytes it holds serve, so a
/// member that lies within them costs no read of its own.
UnpackResult ReadMemberBytes(ArchiveKind kind, ArchiveSource* source,
                             const ArchiveMember& member, size_t cap,
                             BlockReader* buffer, std::string* out,
                             bool buffer_on_source = false);

}  // namespace kestra

#endif  // KESTRA_FINDER_ARCHIVES_MEMBER_BYTES_H_
