#include "finder/archives/archive_lines.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "library/listing/format_str.h"
#include "library/listing/formats.h"
#include "library/platform/date_time.h"
#include "library/listing/row_text.h"
#include "library/text/cell_text.h"
#include "library/text/text_codec.h"
#include "library/text/text_helpers.h"

namespace kestra {

namespace {

int64_t AsSigned(uint64_t v) {
  return v > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX
                                              : static_cast<int64_t>(v);
}

// Whether every character of text is printable ASCII.
bool IsPrintableAsciiChars(std::u32string_view text) {
  for (char32_t c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

/// Room for a member line, and for an archive line's columns after its
/// name, so that each is built in one allocation.
constexpr size_t kLineRoom = 64;

/// Appends the size, date and time columns of an archive or member line:
/// the size grouped in 8 (its last 8 characters), the date and time of
/// the packed time right-aligned in their widths, one blank between.
void AppendSizeDateTime(std::string* line, uint64_t size, uint32_t time,
                        const Formats& formats, ArchiveColumns widths,
                        DateTimeTexts* stamps) {
  // The size's text is written in place, then made a field of 8.
  const size_t start = line->size();
  formats.AppendSize(line, AsSigned(size), 8, 8, SizeDigits::kGrouped);
  AlignRightFrom(line, start, 8);
  stamps->Show(UnpackDateTime(time));
  line->push_back(' ');
  AppendRightField(line, stamps->date(), size_t(std::max(widths.DateWidth, 0)));
  line->push_back(' ');
  AppendRightField(line, stamps->time(), size_t(std::max(widths.TimeWidth, 0)));
}

}  // namespace

std::string ArchiveAttrText(ArchiveKind kind, uint8_t attr) {
  std::string text = "....";
  if (ListedAsZip(kind)) {
    if (attr & kAttrReadOnly) text[0] = 'r';
    if (attr & kAttrHidden) text[1] = 'h';
    if (attr & kAttrSystem) text[2] = 's';
    if (attr & kAttrArchive) text[3] = 'a';
  } else {
    if (attr & kAttrArchive) text[0] = 'a';
    if (attr & kAttrHidden) text[1] = 'h';
    if (attr & kAttrSystem) text[2] = 's';
    if (attr & kAttrReadOnly) text[3] = 'r';
  }
  return text;
}

namespace {

/// The archive line around a name field already laid out.
std::string ArchiveLineWith(std::string_view name_field, ArchiveKind kind,
                            uint64_t size, uint32_t time, uint8_t attr,
                            const Formats& formats, ArchiveColumns widths) {
  std::string line;
  line.reserve(1 + name_field.size() + kLineRoom);
  line += '(';
  line += name_field;
  line += "   ";
  DateTimeTexts stamps(&formats);
  AppendSizeDateTime(&line, size, time, formats, widths, &stamps);
  line += ' ';
  line += ArchiveAttrText(kind, attr);
  line += ')';
  return line;
}

}  // namespace

std::string ArchiveLine(ArchiveKind kind, const FindRecord& archive,
                        const Formats& formats, ArchiveColumns widths,
                        MemberNames how, const CodePage& page) {
  const std::string lowered = LowerCopy(archive.Name);
  const std::string name =
      how == MemberNames::kCharacters
          ? ShowNameField(lowered, page, kMemberNameWidth)
          : FormatStr("%-12s", {ShortenWithTilde(lowered, kMemberNameWidth)});
  return ArchiveLineWith(name, kind, static_cast<uint64_t>(archive.Size),
                         archive.Time, archive.Attr, formats, widths);
}

std::string NestedArchiveLine(ArchiveKind kind, std::string_view path,
                              uint64_t size, uint32_t time, uint8_t attr,
                              const Formats& formats, ArchiveColumns widths,
                              MemberNames how, const CodePage& page) {
  const std::string lowered = LowerCopy(path);
  std::string name;
  if (how == MemberNames::kCharacters) {
    const size_t cells = std::max(kMemberNameWidth, CellWidth(DecodeName(lowered, page)));
    name = ShowNameField(lowered, page, cells);
  } else {
    name = lowered;
    if (name.size() < kMemberNameWidth) name.append(kMemberNameWidth - name.size(), ' ');
  }
  return ArchiveLineWith(name, kind, size, time, attr, formats, widths);
}

std::string MemberLine(std::u32string_view short_name, uint64_t size,
                       uint32_t time, const Formats& formats,
                       ArchiveColumns widths, MemberNames how,
                       DateTimeTexts* stamps) {
  std::string line;
  line.reserve(kLineRoom);
  line += "+ ";
  if (how == MemberNames::kCharacters && !IsPrintableAsciiChars(short_name)) {
    // Laid out in 12 cells; the rest of the line is ASCII.
    line += ToDisplayUtf8(
        PadToCells(ShortenToCells(short_name, kMemberNameWidth), kMemberNameWidth));
  } else {
    // Each character a byte, padded to 12 (the common case).
    char bytes[kMemberNameWidth];
    const size_t length = std::min(short_name.size(), kMemberNameWidth);
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(short_name[i]);
    AppendLeftField(&line, std::string_view(bytes, length), kMemberNameWidth);
  }
  line += "  ";
  if (stamps != nullptr) {
    AppendSizeDateTime(&line, size, time, formats, widths, stamps);
  } else {
    DateTimeTexts own(&formats);
    AppendSizeDateTime(&line, size, time, formats, widths, &own);
  }
  return line;
}

}  // namespace kestra
