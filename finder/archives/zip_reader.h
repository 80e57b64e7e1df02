// The ZIP reader: walks an archive's local file headers front to back.
#ifndef KESTRA_FINDER_ARCHIVES_ZIP_READER_H_
#define KESTRA_FINDER_ARCHIVES_ZIP_READER_H_

#include "finder/archives/block_reader.h"
#include "finder/archives/archive_member.h"
#include "finder/archives/archive_source.h"

namespace kestra {

/// The message printed when a search for a signature runs past the end.
constexpr char kZipSignatureMissing[] =
    "ZIP file error: local file header signature missing!";

/// Reads source through buffer and hands every local file header to
/// visitor, in file order, until the first central directory header.
///
/// Signatures are searched byte by byte. When a search runs past the end of
/// the file, the two message lines (the text above and an empty line) go
/// to the visitor and the listing ends. A member whose sizes follow its
/// data (general purpose flag bit 3) is given the sizes of its data
/// descriptor, found byte by byte from the start of its data; without one,
/// the signature search goes on from there. Sizes of FFFFFFFFh are taken
/// from the header's ZIP64 extra field. Members present attribute 0.
///
/// Names: a member's name is its stored name. An Info-ZIP Unicode path
/// field (7075h) in the local header gives the member its UTF-8 name when
/// the field is version 1, lies whole within the extra field area, holds a
/// name of valid UTF-8 and carries the CRC-32 of the stored name (see
/// ArchiveMember::UnicodeName); the central directory is not read. A
/// member whose general purpose flag bit 11 is set has a UTF-8 stored
/// name: the rule for names shows valid UTF-8 as UTF-8 and any other name
/// byte by byte, so such a name needs no flag of its own.
///
/// The buffer's stop query is asked once per header and before every
/// block read; when it says yes the listing ends at once, without a
/// message.
void ReadZipMembers(ArchiveSource* source, BlockReader* buffer,
                    ArchiveVisitor* visitor);

}  // namespace kestra

#endif  // KESTRA_FINDER_ARCHIVES_ZIP_READER_H_
