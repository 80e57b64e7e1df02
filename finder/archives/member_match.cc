#include "finder/archives/member_match.h"

#include "library/text/text_codec.h"

namespace kestra {

namespace {

/// Fills part (width characters) from text, padding with blanks, and for a
/// pattern turns the first "*" and everything after it into "?".
void FillPart(std::u32string_view text, size_t width, bool is_pattern,
              char32_t* out) {
  bool star = false;
  for (size_t i = 0; i < width; ++i) {
    char32_t c = i < text.size() ? text[i] : U' ';
    if (is_pattern && c == U'*') star = true;
    out[i] = star ? U'?' : c;
  }
}

char32_t LowerAscii(char32_t c) {
  return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
}

/// Fills name with the first characters of text, A-Z lowered.
void TakeShort(std::u32string_view text, ShortMemberName* name) {
  name->length = text.size() < kMemberNameWidth ? text.size() : kMemberNameWidth;
  for (size_t i = 0; i < name->length; ++i) name->chars[i] = LowerAscii(text[i]);
}

}  // namespace

PatternForm MakePatternForm(std::u32string_view text, bool is_pattern) {
  // Plain loops: this runs once per member listed, on a dozen characters.
  size_t name_start = text.size();
  while (name_start > 0 && text[name_start - 1] != U'\\' &&
         text[name_start - 1] != U':')
    --name_start;
  const std::u32string_view dir = text.substr(0, name_start);
  const std::u32string_view rest = text.substr(name_start);
  size_t dot = 0;
  while (dot < rest.size() && rest[dot] != U'.') ++dot;
  const std::u32string_view name = rest.substr(0, dot);
  const std::u32string_view ext =
      dot == rest.size() ? std::u32string_view(U".") : rest.substr(dot);

  // Directory part, name part of 8 and extension part of 4, cut to 12.
  char32_t whole[kMemberNameWidth + 8 + 4];
  const size_t dir_len = dir.size() < kMemberNameWidth ? dir.size() : kMemberNameWidth;
  for (size_t i = 0; i < dir_len; ++i) whole[i] = dir[i];
  FillPart(name, 8, is_pattern, whole + dir_len);
  FillPart(ext, 4, is_pattern, whole + dir_len + 8);
  PatternForm form;
  for (size_t i = 0; i < form.size(); ++i) form[i] = whole[i];
  return form;
}

std::u32string PatternChars(std::string_view pattern, MemberNames how,
                            const CodePage& page) {
  if (how == MemberNames::kCharacters) return DecodeName(pattern, page);
  std::u32string chars(pattern.size(), U' ');
  for (size_t i = 0; i < pattern.size(); ++i)
    chars[i] = static_cast<unsigned char>(pattern[i]);
  return chars;
}

ShortMemberName MakeShortName(const ArchiveMember& member, MemberNames how,
                              const CodePage& page) {
  ShortMemberName name;
  const bool unicode = how == MemberNames::kCharacters && member.UnicodeLength > 0;
  const std::string_view bytes = unicode ? member.Unicode() : member.Name();
  // The common case: the first 12 bytes are ASCII, so they are the first
  // 12 characters in every encoding (each byte one character in kBytes).
  size_t ascii = 0;
  const size_t first = bytes.size() < kMemberNameWidth ? bytes.size() : kMemberNameWidth;
  while (ascii < first && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
  if (ascii == first || how == MemberNames::kBytes) {
    name.length = first;
    for (size_t i = 0; i < first; ++i)
      name.chars[i] = LowerAscii(static_cast<unsigned char>(bytes[i]));
    return name;
  }
  const bool cut = unicode ? member.UnicodeCut : member.NameCut;
  const TextEncoding encoding = IsUtf8MemberName(bytes, cut)
                                    ? TextEncoding::kUtf8
                                    : TextEncoding::kCp437;
  TakeShort(DecodeText(bytes, encoding, page), &name);
  return name;
}

bool FormsMatch(const PatternForm& pattern, const PatternForm& member) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != member[i]) return false;
  }
  return true;
}

bool PassesFilter(ArchiveKind kind, const MemberFilter& filter, uint8_t attr) {
  if (ListedAsZip(kind)) {
    return !filter.AttrFilter ||
           (filter.DescSearchEmpty && attr == filter.AttrWanted);
  }
  return filter.DescSearchEmpty &&
         (!filter.AttrFilter || attr == filter.AttrWanted);
}

}  // namespace kestra
