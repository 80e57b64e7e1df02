#include "finder/archives/member_match.h"

#include "library/text_helpers.h"

namespace kestra {

namespace {

/// Fills part (width characters) from text, padding with blanks, and for a
/// pattern turns the first "*" and everything after it into "?".
void FillPart(std::string_view text, size_t width, bool is_pattern,
              char* out) {
  bool star = false;
  for (size_t i = 0; i < width; ++i) {
    char c = i < text.size() ? text[i] : ' ';
    if (is_pattern && c == '*') star = true;
    out[i] = star ? '?' : c;
  }
}

}  // namespace

PatternForm MakePatternForm(std::string_view text, bool is_pattern) {
  const size_t last_sep = text.find_last_of("\\:");
  const size_t name_start = last_sep == std::string_view::npos ? 0 : last_sep + 1;
  const std::string_view dir = text.substr(0, name_start);
  const std::string_view rest = text.substr(name_start);
  const size_t dot = rest.find('.');
  const std::string_view name = rest.substr(0, dot);
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view(".") : rest.substr(dot);

  // Directory part, name part of 8 and extension part of 4, cut to 12.
  char whole[kMemberNameWidth + 8 + 4];
  const size_t dir_len = dir.size() < kMemberNameWidth ? dir.size() : kMemberNameWidth;
  for (size_t i = 0; i < dir_len; ++i) whole[i] = dir[i];
  FillPart(name, 8, is_pattern, whole + dir_len);
  FillPart(ext, 4, is_pattern, whole + dir_len + 8);
  PatternForm form;
  for (size_t i = 0; i < form.size(); ++i) form[i] = whole[i];
  return form;
}

ShortMemberName MakeShortName(std::string_view stored) {
  ShortMemberName name;
  name.length = stored.size() < kMemberNameWidth ? stored.size() : kMemberNameWidth;
  for (size_t i = 0; i < name.length; ++i) name.chars[i] = LoCase(stored[i]);
  return name;
}

bool FormsMatch(const PatternForm& pattern, const PatternForm& member) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != member[i]) return false;
  }
  return true;
}

bool PassesFilter(ArchiveKind kind, const MemberFilter& filter, uint8_t attr) {
  if (kind == ArchiveKind::kZip) {
    return !filter.AttrFilter ||
           (filter.DescSearchEmpty && attr == filter.AttrWanted);
  }
  return filter.DescSearchEmpty &&
         (!filter.AttrFilter || attr == filter.AttrWanted);
}

}  // namespace kestra
