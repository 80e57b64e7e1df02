// The LZH reader: finds each header by the "-lh" of its method id.
#ifndef KESTRA_FINDER_ARCHIVES_LZH_READER_H_
#define KESTRA_FINDER_ARCHIVES_LZH_READER_H_

#include "finder/archives/block_reader.h"
#include "finder/archives/archive_member.h"
#include "finder/archives/archive_source.h"

namespace kestra {

/// Reads source through buffer and hands every member header to visitor,
/// in stored order. Reading starts at offset 2. Each header is found by a
/// search for "-lh" among the first 255 bytes the search reads; the fields
/// are then read with the level-0 layout, whatever the header's level, and
/// the compressed size is skipped from the byte after the name. Prints no
/// message in any case.
void ReadLzhMembers(ArchiveSource* source, BlockReader* buffer,
                    ArchiveVisitor* visitor);

}  // namespace kestra

#endif  // KESTRA_FINDER_ARCHIVES_LZH_READER_H_
