// The ARJ reader: walks an archive from header to header, each header
// checked by its size and CRC-32, and never reads member data.
#ifndef KESTRA_FINDER_ARCHIVES_ARJ_READER_H_
#define KESTRA_FINDER_ARCHIVES_ARJ_READER_H_

#include "finder/archives/block_reader.h"
#include "finder/archives/archive_member.h"
#include "finder/archives/archive_source.h"

namespace kestra {

/// The message printed when the file does not begin with 60h EAh.
constexpr char kArjMagicMissing[] =
    "ARJ file error: magic file header signature missing!";

/// Reads source through buffer and hands every member header to visitor,
/// in stored order, until the end-of-archive header or the end of the
/// file.
///
/// A file that does not begin with 60h EAh gets the two message lines (the
/// text above and an empty line) and is searched all the same.
///
/// A header counts only when its basic header size is 1 to 2600 and the
/// CRC-32 that follows the basic header matches it. From a header that
/// counts the reader goes straight to the next one: past the basic header,
/// its CRC, the extended headers (size, bytes and CRC each, ended by a
/// size of 0) and, for a member, its compressed data. The search for a
/// header id (a 60h, then the first EAh after it) finds only the first
/// header (behind a self-extracting stub, say) and goes on after a header
/// that fails its check. A basic header size of 0 reached from a header
/// that counts ends the archive.
///
/// The name starts after the first header, whose size is the first byte
/// of the basic header. A main header (file type 2) is passed over: it is
/// not listed and has no data. Members made on UNIX hosts have their time
/// and permission bits converted to the DOS date-time and attributes.
///
/// The buffer's stop query is asked once per header and before every
/// block read; when it says yes the listing ends at once.
void ReadArjMembers(ArchiveSource* source, BlockReader* buffer,
                    ArchiveVisitor* visitor);

}  // namespace kestra

#endif  // KESTRA_FINDER_ARCHIVES_ARJ_READER_H_
