// The ARJ reader: finds each header by its id 60h EAh and skips the data.
#ifndef KESTRA_FINDER_ARCHIVES_ARJ_READER_H_
#define KESTRA_FINDER_ARCHIVES_ARJ_READER_H_

#include "finder/archives/block_reader.h"
#include "finder/archives/archive_member.h"
#include "finder/archives/archive_source.h"

namespace kestra {

/// The message printed when the file does not begin with 60h EAh.
constexpr char kArjMagicMissing[] =
    "ARJ file error: magic file header signature missing!";

/// Reads source through buffer and hands every local file header to
/// visitor, in stored order, until the end-of-archive header or the end of
/// the file.
///
/// A file that does not begin with 60h EAh gets the two message lines (the
/// text above and an empty line) and is searched all the same. A header is
/// found by a 60h followed, not necessarily at once, by an EAh. The name
/// starts after the first header, whose size is the byte after the basic
/// header size. A main header (file type 2) is passed over whole. Members
/// made on UNIX hosts have their time and permission bits converted to the
/// DOS date-time and attributes. After each member the compressed size is
/// skipped from the byte after the name's 00h; the next search finds the
/// following header from there.
void ReadArjMembers(ArchiveSource* source, BlockReader* buffer,
                    ArchiveVisitor* visitor);

}  // namespace kestra

#endif  // KESTRA_FINDER_ARCHIVES_ARJ_READER_H_
