// Finding the description an archive carries: its FILE_ID.DIZ, else its
// DESC.SDI, at the top level of the archive.
#ifndef KESTRA_FINDER_ARCHIVES_ARCHIVE_DIZ_H_
#define KESTRA_FINDER_ARCHIVES_ARCHIVE_DIZ_H_

#include <optional>
#include <string>
#include <string_view>

#include "finder/archives/archive_member.h"
#include "finder/archives/archive_source.h"
#include "finder/archives/block_reader.h"

namespace kestra {

/// Whether a member's stored name is the archive's description file: name
/// (FILE_ID.DIZ or DESC.SDI, any case) with no directory part.
bool IsTopLevelMember(std::string_view stored_name, std::string_view name);

/// Reads the member headers of the archive in source (of kind) and gives
/// in bytes the first kDizBytes bytes of its top-level FILE_ID.DIZ, or,
/// when it has none, of its top-level DESC.SDI (the first of that name).
/// False when it has neither, or when that member's bytes cannot be had:
/// a method no decoder reads, encrypted or damaged data, a CRC-32 that
/// does not match, a stop (Ctrl-C). Reads through buffer.
///
/// The walk of the headers is the one the archive's listing makes: when
/// walk is given, it is handed every member and message of that walk, in
/// order, and walk_failed (when given) tells whether a read of the walk
/// failed, so that a listing of the same archive can take them instead of
/// opening it again.
bool ReadArchiveDiz(ArchiveKind kind, ArchiveSource* source, BlockReader* buffer,
                    std::string* bytes, ArchiveVisitor* walk = nullptr,
                    bool* walk_failed = nullptr);

/// The archive kind whose description the finder and the editor read from
/// a file of this name, by its extension in any case.
std::optional<ArchiveKind> DizArchiveKind(std::string_view file_name);

}  // namespace kestra

#endif  // KESTRA_FINDER_ARCHIVES_ARCHIVE_DIZ_H_
