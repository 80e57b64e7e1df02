#include "finder/catalog/gram_index.h"

#include <algorithm>

#include "finder/finder_options.h"

namespace kestra {

namespace {

// A character of a name gram: printable ASCII but the blank (a blank of
// a pattern may stand against the blanks that pad a member's form).
bool IsNameChar(unsigned char c) { return c > 0x20 && c < 0x7F; }
// A character of a text gram: printable ASCII, the blank included.
bool IsTextChar(unsigned char c) { return c >= 0x20 && c < 0x7F; }

unsigned char LowerAscii(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}

Gram MakeGram(unsigned char a, unsigned char b, unsigned char c) {
  return (Gram{a} << 16) | (Gram{b} << 8) | Gram{c};
}

bool IsWildcard(char c) { return c == '*' || c == '?'; }

// Appends the name grams of the literal runs of part, split at "?" (and
// "*").
void AddLiteralGrams(std::string_view part, std::vector<Gram>* grams) {
  size_t start = 0;
  while (start < part.size()) {
    size_t end = start;
    while (end < part.size() && !IsWildcard(part[end])) ++end;
    AddNameGrams(part.substr(start, end - start), grams);
    start = end + 1;
  }
}

// The grams of the entry names pattern matches: each literal run between
// wildcards stands in the name as it is. A run that ends in "." before a
// wildcard loses the dot, as "name.*" also matches "name".
std::vector<Gram> EntryPatternGrams(std::string_view pattern) {
  std::vector<Gram> grams;
  size_t start = 0;
  while (start < pattern.size()) {
    size_t end = start;
    while (end < pattern.size() && !IsWildcard(pattern[end])) ++end;
    std::string_view run = pattern.substr(start, end - start);
    if (end < pattern.size() && !run.empty() && run.back() == '.') run.remove_suffix(1);
    AddNameGrams(run, &grams);
    start = end + 1;
  }
  SortGrams(&grams);
  return grams;
}

}  // namespace

void AddNameGrams(std::string_view name, std::vector<Gram>* grams) {
  size_t run = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (!IsNameChar(c)) {
      run = 0;
      continue;
    }
    if (++run >= 3)
      grams->push_back(MakeGram(LowerAscii(static_cast<unsigned char>(name[i - 2])),
                                LowerAscii(static_cast<unsigned char>(name[i - 1])),
                                LowerAscii(c)));
  }
}

void AddTextGrams(std::string_view text, std::vector<Gram>* grams) {
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!IsTextChar(c)) {
      run = 0;
      continue;
    }
    if (++run >= 3)
      grams->push_back(kTextGram | MakeGram(static_cast<unsigned char>(text[i - 2]),
                                            static_cast<unsigned char>(text[i - 1]), c));
  }
}

void SortGrams(std::vector<Gram>* grams) {
  std::sort(grams->begin(), grams->end());
  grams->erase(std::unique(grams->begin(), grams->end()), grams->end());
}

std::vector<Gram> MemberPatternGrams(std::string_view pattern) {
  std::vector<Gram> grams;
  // A pattern with a directory part ("\" or ":") lines its name up
  // against another part of the member's form: it narrows nothing.
  if (pattern.find_first_of("\\:") != std::string_view::npos) return grams;
  // The form's name part: the first 8 characters before the first dot;
  // its extension part: the first 4 from that dot. A "*" ends a part.
  // Counted in bytes, a part covers no more than it does in characters.
  const size_t dot = pattern.find('.');
  std::string_view name = pattern.substr(0, dot).substr(0, 8);
  std::string_view ext =
      dot == std::string_view::npos ? std::string_view() : pattern.substr(dot).substr(0, 4);
  name = name.substr(0, name.find('*'));
  ext = ext.substr(0, ext.find('*'));
  AddLiteralGrams(name, &grams);
  AddLiteralGrams(ext, &grams);
  SortGrams(&grams);
  return grams;
}

std::vector<Gram> PatternGrams(std::string_view pattern, bool members) {
  std::vector<Gram> grams = EntryPatternGrams(pattern);
  if (!members) return grams;
  // A directory may hold a match among its entries or among its archives'
  // members: only the grams both need are asked for.
  const std::vector<Gram> of_members = MemberPatternGrams(pattern);
  std::vector<Gram> both;
  std::set_intersection(grams.begin(), grams.end(), of_members.begin(), of_members.end(),
                        std::back_inserter(both));
  return both;
}

std::vector<Gram> NeedleGrams(std::string_view needle) {
  std::vector<Gram> grams;
  AddTextGrams(needle, &grams);
  SortGrams(&grams);
  return grams;
}

GramQuery MakeGramQuery(const FinderOptions& opts) {
  GramQuery query;
  query.narrows = true;
  auto add = [&query](std::vector<Gram> grams) {
    if (grams.empty()) query.narrows = false;
    query.groups.push_back(std::move(grams));
  };
  if (!opts.DescSearch.empty()) {
    // Entries are listed by their descriptions; ZIP-like members by their
    // names alone unless the attribute filter is on.
    add(NeedleGrams(opts.DescSearch));
    if (opts.AnyArchiveKind() && !opts.AttrFilter)
      for (const std::string& pattern : opts.Patterns) add(MemberPatternGrams(pattern));
  } else {
    for (const std::string& pattern : opts.Patterns)
      add(PatternGrams(pattern, opts.AnyArchiveKind()));
  }
  if (!query.narrows) query.groups.clear();
  return query;
}

namespace {

void PutVarint(uint64_t value, std::string* out) {
  while (value >= 0x80) {
    out->push_back(char(uint8_t(value) | 0x80));
    value >>= 7;
  }
  out->push_back(char(value));
}

}  // namespace

void EncodePostings(const std::vector<int64_t>& ids, std::string* out) {
  int64_t last = 0;
  for (int64_t id : ids) {
    PutVarint(uint64_t(id - last), out);
    last = id;
  }
}

bool DecodePostings(std::string_view blob, std::vector<int64_t>* ids) {
  uint64_t last = 0;
  size_t at = 0;
  while (at < blob.size()) {
    uint64_t value = 0;
    int shift = 0;
    for (;;) {
      if (at == blob.size() || shift > 56) return false;
      const uint8_t b = uint8_t(blob[at++]);
      value |= uint64_t(b & 0x7F) << shift;
      shift += 7;
      if ((b & 0x80) == 0) break;
    }
    // Ids are positive and ascending: every step moves on, and none runs
    // past the largest id.
    if (value == 0 || value > uint64_t(INT64_MAX) - last) return false;
    last += value;
    ids->push_back(int64_t(last));
  }
  return true;
}

}  // namespace kestra
