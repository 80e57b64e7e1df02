// The LZH reader: walks an archive from header to header, each header read
// by its own level (0, 1 or 2) and checked by its checksum or CRC.
#ifndef KESTRA_FINDER_ARCHIVES_LZH_READER_H_
#define KESTRA_FINDER_ARCHIVES_LZH_READER_H_

#include "finder/archives/block_reader.h"
#include "finder/archives/archive_member.h"
#include "finder/archives/archive_source.h"

namespace kestra {

/// Reads source through buffer and hands every member header to visitor,
/// in stored order. Prints no message in any case.
///
/// The first header is found by the first "-lh" of a method id anywhere
/// in the file (behind a stub of any length). Each header is then read by
/// its level:
/// - levels 0 and 1: a 1-byte header size and a checksum (the sum of the
///   header's bytes after the first two, modulo 256), the name in the
///   header; level 1 adds extended headers after it, which its compressed
///   size counts and the member's compressed size leaves out;
/// - level 2: a 2-byte size of the whole header, a UNIX time, the names in
///   extended headers, and a CRC-16 of the header when its extended header
///   00h is present.
/// Extended header 01h holds the file name and 02h the directory, whose
/// parts are separated by FFh; the member's name is the directory's parts
/// and the file name joined with "\". A directory entry (-lhd-) ends in
/// "\". From a header that passes its checks the reader goes straight to
/// the next one; a header size of 0 there ends the archive. After a header
/// that fails its checks the search for "-lh" goes on.
///
/// The buffer's stop query is asked once per header and before every
/// block read; when it says yes the listing ends at once.
void ReadLzhMembers(ArchiveSource* source, BlockReader* buffer,
                    ArchiveVisitor* visitor);

}  // namespace kestra

#endif  // KESTRA_FINDER_ARCHIVES_LZH_READER_H_
