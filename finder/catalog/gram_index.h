// The catalog's narrowing index: for each recorded directory, the
// three-character runs (grams) of its names and of its description
// texts, and for each gram the directories that hold it. A search takes
// the grams that every name its patterns match, or every text its "-d"
// text is found in, must hold, and reads only the directories that hold
// them all; each of those is then matched exactly as the walk matches.
//
// Only printable ASCII characters make grams. Every decoding the finder
// uses (UTF-8, any single-byte code page, escaped bytes) turns an ASCII
// byte into the same character and nothing else into one, so a run of
// ASCII characters a match needs is a run of the same bytes in what was
// recorded, whatever the settings and locale of the search.
#ifndef KESTRA_FINDER_CATALOG_GRAM_INDEX_H_
#define KESTRA_FINDER_CATALOG_GRAM_INDEX_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestra {

struct FinderOptions;

/// Three characters as one number: a name gram holds A-Z lowered and no
/// blank; a text gram keeps the case and may hold blanks, and has
/// kTextGram set.
using Gram = uint32_t;
constexpr Gram kTextGram = Gram{1} << 24;

/// Appends the name grams of name (an entry's or a member's name).
void AddNameGrams(std::string_view name, std::vector<Gram>* grams);
/// Appends the text grams of text (description or FILE_ID.DIZ text).
void AddTextGrams(std::string_view text, std::vector<Gram>* grams);
/// Sorts grams and drops repeats.
void SortGrams(std::vector<Gram>* grams);

/// The grams every entry name that pattern matches holds (DOS wildcards,
/// as the walk matches names); with members, only those that every
/// archive member whose 12-character form the pattern matches holds as
/// well. Empty when the pattern narrows nothing ("*.*", "a*").
std::vector<Gram> PatternGrams(std::string_view pattern, bool members);
/// The grams every archive member that pattern matches holds; empty when
/// the pattern narrows nothing.
std::vector<Gram> MemberPatternGrams(std::string_view pattern);
/// The grams every text that holds needle holds, compared by bytes or by
/// characters.
std::vector<Gram> NeedleGrams(std::string_view needle);

/// What a search asks of the index: the directories that hold every gram
/// of at least one group. narrows is false when some match could lie in
/// any directory, and every directory must be read.
struct GramQuery {
  bool narrows = false;
  std::vector<std::vector<Gram>> groups;
};
GramQuery MakeGramQuery(const FinderOptions& opts);

/// A list of directory ids, ascending, as stored: the first id, then the
/// differences, each a variable-length number.
void EncodePostings(const std::vector<int64_t>& ids, std::string* out);
/// Appends the ids of blob to ids; false when blob is malformed (not
/// ascending, or cut).
bool DecodePostings(std::string_view blob, std::vector<int64_t>* ids);

}  // namespace kestra

#endif  // KESTRA_FINDER_CATALOG_GRAM_INDEX_H_
