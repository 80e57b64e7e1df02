// The lines printed for archives: the archive line and the member line.
#ifndef KESTRA_FINDER_ARCHIVES_ARCHIVE_LINES_H_
#define KESTRA_FINDER_ARCHIVES_ARCHIVE_LINES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "finder/archives/archive_member.h"
#include "finder/archives/member_match.h"
#include "library/platform/dos_types.h"

namespace kestra {

class DateTimeTexts;
class Formats;

/// The widths of the date and time columns of the listing.
struct ArchiveColumns {
  int DateWidth = 8;
  int TimeWidth = 6;
};

/// The four attribute letters of an archive line. ZIP archives (and those
/// of every kind ListedAsZip names) show r, h,
/// s, a in the order of the entry lines; ARJ and LZH archives show a, h,
/// s, r, so a read-only ARJ file with the archive bit shows "a..r".
std::string ArchiveAttrText(ArchiveKind kind, uint8_t attr);

/// The archive line: "(" name, size, date, time, attribute letters ")".
/// The name is lower-cased (A-Z) and shown in 12 columns (a longer one
/// ends in "~"); the size is grouped and keeps its last 8 characters. With
/// kCharacters the name shows by the rule for names (page for one that is
/// not UTF-8) in 12 cells, as UTF-8 for the terminal; with kBytes its
/// columns are bytes.
std::string ArchiveLine(ArchiveKind kind, const FindRecord& archive,
                        const Formats& formats, ArchiveColumns widths,
                        MemberNames how, const CodePage& page);

/// The archive line of an archive inside an archive: path names it (the
/// outer archive's name, "/", the member's name, ...), lower-cased in A-Z
/// and never cut: a path wider than 12 widens its field, so only this
/// line's later columns move. size, time and attr are the member's.
std::string NestedArchiveLine(ArchiveKind kind, std::string_view path,
                              uint64_t size, uint32_t time, uint8_t attr,
                              const Formats& formats, ArchiveColumns widths,
                              MemberNames how, const CodePage& page);

/// The member line: "+ ", the short name in 12 columns, the uncompressed
/// size in 8 (its last 8 characters), the date and the time. With
/// kCharacters the short name shows in 12 cells (cut with "~" when its
/// characters are wider), as UTF-8 for the terminal; with kBytes each of
/// its characters is a byte. The date and time texts come from stamps
/// when given (a lister of many members keeps one), else are made anew.
std::string MemberLine(std::u32string_view short_name, uint64_t size,
                       uint32_t time, const Formats& formats,
                       ArchiveColumns widths, MemberNames how,
                       DateTimeTexts* stamps = nullptr);

}  // namespace kestra

#endif  // KESTRA_FINDER_ARCHIVES_ARCHIVE_LINES_H_
