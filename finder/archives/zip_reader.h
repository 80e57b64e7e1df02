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
/// The buffer's stop query is asked once per header and before every
/// block read; when it says yes the listing ends at once, without a
/// message.
void ReadZipMembers(ArchiveSource* source, BlockReader* buffer,
                    ArchiveVisitor* visitor);

}  // namespace kestra

#endif  // KESTRA_FINDER_ARCHIVES_ZIP_READER_H_
