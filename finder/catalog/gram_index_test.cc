/*
 * Checks that the narrowing index never drops a directory a search could match: for random names,
 * patterns, member forms, description files and FILE_ID.DIZ texts, whenever the finder's own
 * matchers find a match, the grams the query asks for are among the grams held. Fixed cases pin
 * down which patterns narrow, how FinderOptions become a GramQuery, and that posting lists
 * round-trip and refuse malformed blobs. DirectoryIndexer is driven as recording drives it: Reset,
 * then Directory, Archive or Diz, then grams() and noisy().
 */
#include "finder/catalog/gram_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "finder/archives/archive_member.h"
#include "finder/archives/member_match.h"
#include "finder/archives/archive_listing.h"
#include "finder/catalog/directory_index.h"
#include "finder/catalog/record_codec.h"
#include "finder/finder_options.h"
#include "library/descriptions/file_list.h"
#include "library/platform/wildcard.h"
#include "library/text/code_page.h"
#include "library/text/diz_text.h"
#include "library/text/text_codec.h"
#include "library/text/text_search.h"
#include "library/text/utf16.h"

namespace kestra {
namespace {

// Whether every gram of wanted is among held (both sorted).
bool Holds(const std::vector<Gram>& held, const std::vector<Gram>& wanted) {
  // std::includes needs both ranges sorted; every helper here and every pattern function ends in
  // SortGrams.
  return std::includes(held.begin(), held.end(), wanted.begin(), wanted.end());
}

// The grams of several names pooled, as one directory holding them all would give.
std::vector<Gram> NameGramsOf(std::initializer_list<std::string_view> names) {
  std::vector<Gram> grams;
  for (std::string_view name : names) AddNameGrams(name, &grams);
  SortGrams(&grams);
  return grams;
}

std::vector<Gram> TextGramsOf(std::string_view text) {
  std::vector<Gram> grams;
  AddTextGrams(text, &grams);
  SortGrams(&grams);
  return grams;
}

// A pattern narrows only when some literal run has three characters: "a*" leaves "a", "ab?cd*" and
// "ab cd" leave two-character runs. "x:abcdef" narrows as an entry pattern, since ":" is a name
// character, but not with members, where the directory part empties the member grams and so the
// intersection.
TEST(GramIndex, PatternsNarrowByTheirLiteralRuns) {
  struct Case {
    const char* pattern;
    bool members;
    bool narrows;
  } cases[] = {
      {"f012345.*", false, true},  {"f012345.*", true, true},  {"*.txt", true, true},
      {"readme.t*", true, true},   {"*.*", false, false},      {"*.*", true, false},
      {"a*", false, false},        {"ab?cd*", false, false},   {"????????.zip", true, true},
      {"x:abcdef", true, false},   {"x:abcdef", false, true},  {"ab cd", false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(!PatternGrams(c.pattern, c.members).empty(), c.narrows) << c.pattern;
  // "name.*" matches "name" too: its dot is not asked for.
  EXPECT_TRUE(Holds(NameGramsOf({"readme"}), PatternGrams("readme.*", false)));
  // A member's form cuts its name part at eight characters.
  EXPECT_TRUE(Holds(NameGramsOf({"longfilename.txt"}), MemberPatternGrams("longfileXYZ.txt")));
  // Two characters make no gram; a blank is a text character, so "a b" makes one.
  EXPECT_EQ(NeedleGrams("ab").size(), 0u);
  EXPECT_EQ(NeedleGrams("a b").size(), 1u);
  // Text grams keep the case, name grams do not.
  EXPECT_FALSE(Holds(TextGramsOf("TETRIS"), NeedleGrams("tetris")));
  // "tetris.*" loses its dot, and the member's extension part "." gives nothing, leaving tet, etr,
  // tri and ris, which the lowered name grams hold.
  EXPECT_TRUE(Holds(NameGramsOf({"TETRIS.ZIP"}), PatternGrams("tetris.*", true)));
}

TEST(GramIndex, QueriesOfTheOptions) {
  FinderOptions opts;
  // Default options give the pattern "*.*", so every directory is read.
  EXPECT_FALSE(MakeGramQuery(opts).narrows);  // "*.*"
  opts.Patterns = {"doom*.zip", "quake*.*"};
  GramQuery query = MakeGramQuery(opts);
  EXPECT_TRUE(query.narrows);
  // One group for each pattern: a directory is wanted when it holds every gram of either.
  EXPECT_EQ(query.groups.size(), 2u);
  opts.Patterns.push_back("*.*");
  // A pattern that narrows nothing may match in any directory, so the whole query stops narrowing.
  EXPECT_FALSE(MakeGramQuery(opts).narrows);
  // A description search: its text, and ZIP-like members by name while
  // archives are searched.
  opts.Patterns = {"*.*"};
  opts.DescSearch = "tetris";
  // Archives are searched by default, so "*.*" adds an empty member group and the text no longer
  // narrows.
  EXPECT_FALSE(MakeGramQuery(opts).narrows);
  opts.NoArchiveKinds();
  query = MakeGramQuery(opts);
  ASSERT_TRUE(query.narrows);
  ASSERT_EQ(query.groups.size(), 1u);
  // Without archive kinds only the text's group is asked for.
  EXPECT_EQ(query.groups[0], NeedleGrams("tetris"));
  opts.SearchZip = true;
  opts.AttrFilter = true;  // no member passes the filter with a text
  EXPECT_TRUE(MakeGramQuery(opts).narrows);
  // "te" makes no gram, so the search reads every directory.
  opts.DescSearch = "te";
  EXPECT_FALSE(MakeGramQuery(opts).narrows);
}

TEST(GramIndex, PostingsRoundTripAndMalformedListsAreRefused) {
  // 130, 20000 and 2^40 take several varint bytes each; 1<<40 needs six.
  const std::vector<int64_t> ids = {1, 2, 3, 130, 20000, int64_t{1} << 40};
  std::string blob;
  EncodePostings(ids, &blob);
  std::vector<int64_t> back;
  ASSERT_TRUE(DecodePostings(blob, &back));
  EXPECT_EQ(back, ids);
  // Ten 0xFF bytes: the ninth is read at shift 56, the tenth would be at 63 and is refused. Eight
  // 0xFF then 0x7F decode to INT64_MAX; the next step 127 exceeds INT64_MAX minus that, so it is
  // refused.
  const std::string bad[] = {
      std::string("\x00", 1),          // id 0
      std::string("\x05\x00", 2),      // the same id twice
      std::string("\x85", 1),          // cut inside a number
      std::string(10, '\xFF') + "\x01",  // longer than any id
      std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F\x7F", 10),  // past the largest id
  };
  for (const std::string& blob_bad : bad) {
    // DecodePostings appends, so back is emptied first; the size is streamed since the bytes do
    // not print.
    back.clear();
    EXPECT_FALSE(DecodePostings(blob_bad, &back)) << blob_bad.size();
  }
}

// Random names, patterns and texts: whatever the walk matches, the index
// holds the grams the query asks for.
class Random {
 public:
  // A fixed seed makes a failing round repeat on every run.
  explicit Random(uint32_t seed) : engine_(seed) {}
  // n must be at least 1, or n - 1 wraps.
  size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(engine_); }
  bool OneIn(size_t n) { return Below(n) == 0; }

  // A name of ASCII, CP437 and UTF-8 bytes, with dots and blanks.
  std::string Name(bool with_separators) {
    // Single bytes, multi-byte runs, both cases, dots, blanks and whole words, so three-character
    // runs and high bytes both occur.
    static const std::vector<std::string> pieces = {
        "a", "b", "c", "D", "E", "x", "y", "z", "0", "1", "2", ".", ".", " ", "-", "_",
        "\x82", "\x8E", "\xE9", "\xC3\xA9", "\xD0\x9F", "\x80", "ab", "abc", "txt", "zip",
        "READ", "me", "\xA0", "\xFF"};
    std::string name;
    const size_t n = 1 + Below(16);
    for (size_t i = 0; i < n; ++i) {
      name += pieces[Below(pieces.size())];
      // Path separators, only for member names, exercise the directory-part refusal and the cut to
      // a member's last part.
      if (with_separators && OneIn(12)) name += OneIn(2) ? "\\" : ":";
      if (with_separators && OneIn(10)) name += "/";
    }
    return name;
  }

  // A pattern made from name: some characters "?", some runs "*", some
  // letters in the other case; or a random one.
  std::string PatternFrom(const std::string& name) {
    // One in eight is unrelated to name, so chance matches and misses come too.
    if (OneIn(8)) return Name(false) + (OneIn(2) ? "*" : "");
    std::string pattern;
    for (size_t i = 0; i < name.size(); ++i) {
      if (OneIn(10)) {
        pattern += '?';
      } else if (OneIn(14)) {
        pattern += '*';
        // A "*" takes the place of its character and skips up to three more.
        i += Below(4);
      } else {
        char c = name[i];
        // The walk compares names without case, and name grams are lowered.
        if (OneIn(6) && c >= 'a' && c <= 'z') c = char(c - 32);
        pattern += c;
      }
    }
    // A trailing ".*" exercises the dropped dot of "name.*".
    if (OneIn(4)) pattern += ".*";
    // A letter changed where a match may not look (past the eight
    // characters of a member's name part, say).
    if (OneIn(2) && !pattern.empty()) pattern[Below(pattern.size())] = "qkw"[Below(3)];
    return pattern;
  }

  // A piece of text of at most 12 bytes from the middle of text, at
  // times with a byte changed.
  std::string NeedleFrom(const std::string& text) {
    // "abc" is never found in an empty text, so nothing is checked for it.
    if (text.empty()) return "abc";
    const size_t start = Below(text.size());
    // substr clamps at the text's end: the needle has 1 to 12 bytes.
    std::string needle = text.substr(start, 1 + Below(12));
    if (OneIn(5)) needle[Below(needle.size())] = "aZ \x82\xC3"[Below(5)];
    return needle;
  }

 private:
  std::mt19937 engine_;
};

TEST(GramIndex, EveryNameAPatternMatchesHoldsItsGrams) {
  Random random(20261214);
  int matched = 0;
  for (int round = 0; round < 20000; ++round) {
    const std::string name = random.Name(false);
    std::string pattern = random.PatternFrom(name);
    // Most capitals are lowered, one in eight kept.
    for (char& c : pattern)
      if (c >= 'A' && c <= 'Z' && !random.OneIn(8)) c = char(c + 32);
    // Only what the walk's own matcher accepts is checked.
    if (!MatchesPattern(pattern, name)) continue;
    ++matched;
    const std::vector<Gram> held = NameGramsOf({name});
    ASSERT_TRUE(Holds(held, PatternGrams(pattern, false))) << pattern << " / " << name;
    // With members the grams are an intersection with the entry grams, so they must be held as
    // well.
    ASSERT_TRUE(Holds(held, PatternGrams(pattern, true))) << pattern << " / " << name;
  }
  // The lower bound keeps the check from passing with no matches.
  EXPECT_GT(matched, 2000);
}

TEST(GramIndex, EveryMemberAPatternMatchesHoldsItsGrams) {
  Random random(77);
  const CodePage* cp866 = CodePage::Named("866");
  ASSERT_NE(cp866, nullptr);
  int matched = 0;
  for (int round = 0; round < 20000; ++round) {
    ArchiveMember member;
    const std::string name = random.Name(true);
    for (char c : name) member.AppendNameByte(uint8_t(c));
    // A third of members also get a Unicode name.
    if (random.OneIn(3)) {
      const std::string unicode = random.Name(true);
      for (char c : unicode) member.AppendUnicodeByte(uint8_t(c));
    }
    std::string source(random.OneIn(3) ? member.Unicode() : member.Name());
    if (source.empty()) source = name;
    // find_last_of gives npos when there is no separator, and npos + 1 wraps to 0, taking the
    // whole source.
    std::string pattern = random.PatternFrom(source.substr(source.find_last_of("/\\:") + 1));
    for (char& c : pattern)
      if (c >= 'A' && c <= 'Z') c = char(c + 32);
    // Held covers the byte name and the Unicode name together.
    const std::vector<Gram> held = NameGramsOf({member.Name(), member.Unicode()});
    // Each naming mode and code page makes a different 12-character short form of the same member.
    for (MemberNames how : {MemberNames::kBytes, MemberNames::kCharacters}) {
      for (const CodePage* page : {&CodePage::Cp437(), cp866}) {
        const ShortMemberName short_name = MakeShortName(member, how, *page);
        if (!FormsMatch(MakePatternForm(PatternChars(pattern, how, *page), true),
                        MakePatternForm(short_name.view(), false)))
          continue;
        ++matched;
        // MemberPatternGrams and PatternGrams take the raw pattern: the mode and page affect only
        // the match.
        ASSERT_TRUE(Holds(held, MemberPatternGrams(pattern))) << pattern << " / " << name;
        ASSERT_TRUE(Holds(held, PatternGrams(pattern, true))) << pattern << " / " << name;
      }
    }
  }
  EXPECT_GT(matched, 1000);
}

TEST(GramIndex, EveryTextANeedleIsFoundInHoldsItsGrams) {
  Random random(5);
  const CodePage* cp866 = CodePage::Named("866");
  ASSERT_NE(cp866, nullptr);
  int found = 0;
  for (int round = 0; round < 20000; ++round) {
    // Two names joined, so runs may cross the join.
    const std::string text = random.Name(false) + random.Name(false);
    const std::string needle = random.NeedleFrom(text);
    const std::vector<Gram> held = TextGramsOf(text);
    const std::vector<Gram> wanted = NeedleGrams(needle);
    // A byte-for-byte find needs the grams too.
    if (text.find(needle) != std::string::npos) {
      ++found;
      ASSERT_TRUE(Holds(held, wanted)) << needle;
    }
    // The needle read as UTF-8, then looked for by characters under each encoding and page; each
    // find is a separate check.
    const TextNeedle chars(needle, TextEncoding::kUtf8, CodePage::Cp437());
    for (TextEncoding encoding : {TextEncoding::kCp437, TextEncoding::kUtf8}) {
      for (const CodePage* page : {&CodePage::Cp437(), cp866}) {
        if (!chars.FoundIn(text, encoding, *page)) continue;
        ++found;
        ASSERT_TRUE(Holds(held, wanted)) << needle;
      }
    }
  }
  // The lower bound keeps the check from passing with no finds.
  EXPECT_GT(found, 5000);
}

// FILE_ID.DIZ texts: whatever code page decodes them and whatever the
// listing's encoding drops of them, a needle found in the description
// they give is asked for by grams the index holds.
TEST(GramIndex, EveryDizTextANeedleIsFoundInHoldsItsGrams) {
  Random random(99);
  const CodePage* cp866 = CodePage::Named("866");
  ASSERT_NE(cp866, nullptr);
  // Line breaks, an escape sequence, tabs, doubled blanks and other bytes that DIZ decoding may
  // drop or turn into text.
  const std::vector<std::string> extras = {"\r\n", "\n", "\x1b[1;33m", "\x01" "c", "@X1F",
                                           "\t", "  ", "\x1a", "\xE2\x82\xAC"};
  int found = 0;
  for (int round = 0; round < 5000; ++round) {
    std::string bytes;
    for (int part = 0; part < 6; ++part) {
      bytes += random.Name(false);
      if (random.OneIn(2)) bytes += extras[random.Below(extras.size())];
    }
    DizRow row;
    row.found = true;
    row.bytes = bytes;
    DirectoryIndexer indexer;
    indexer.Reset();
    indexer.Diz(row);
    // grams() comes in no order, so it is sorted before Holds.
    std::vector<Gram> held = *indexer.grams();
    SortGrams(&held);
    // Three settings: the default, a fixed cp866, and automatic choice.
    CodePageSetting pages[3];
    pages[1].fixed = cp866;
    pages[2].automatic = true;
    for (const CodePageSetting& setting : pages) {
      const std::u32string text = DizText(bytes, setting);
      for (TextEncoding encoding : {TextEncoding::kCp437, TextEncoding::kUtf8}) {
        const CodePage& page = setting.Fixed();
        // The description as the listing keeps it in that encoding; a text that cannot be encoded,
        // or is empty, is skipped.
        const std::optional<std::string> desc =
            EncodeText(HeldChars(text, encoding, page), encoding, page);
        if (!desc || desc->empty()) continue;
        const std::string needle = random.NeedleFrom(*desc);
        const TextNeedle chars(needle, TextEncoding::kUtf8, CodePage::Cp437());
        // Found by bytes or by characters counts as a find.
        if (desc->find(needle) == std::string::npos &&
            !chars.FoundIn(*desc, encoding, page))
          continue;
        ++found;
        ASSERT_TRUE(Holds(held, NeedleGrams(needle))) << needle;
      }
    }
  }
  EXPECT_GT(found, 5000);
}

// Description files in every form: a needle found in a record's
// description or continuation line is asked for by grams the index holds.
TEST(GramIndex, EveryDescriptionANeedleIsFoundInHoldsItsGrams) {
  Random random(3);
  int found = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<FindRecord> entries;
    std::string text;
    for (int line = 0; line < 4; ++line) {
      FindRecord entry;
      entry.Name = "f" + std::to_string(line) + ".txt";
      entries.push_back(entry);
      // One line in six starts with a blank, a continuation line; the others name an entry then a
      // tab or blank. Some lines carry an extra byte run, and LF and CRLF endings mix.
      text += (random.OneIn(6) ? " " : entry.Name + (random.OneIn(3) ? "\t" : " ")) +
              random.Name(false) + (random.OneIn(4) ? "\x04prog" : "") +
              (random.OneIn(3) ? "\n" : "\r\n");
    }
    DirectoryRow row;
    row.desc_name = "DESCRIPT.ION";
    const size_t form = random.Below(3);
    row.desc_bytes = form == 0 ? text
                     : form == 1 ? "\xFF\xFE" + Utf8ToUtf16(text, false)
                                 : "\xFE\xFF" + Utf8ToUtf16(text, true);
    DirectoryIndexer indexer;
    indexer.Reset();
    indexer.Directory(row, entries);
    std::vector<Gram> held = *indexer.grams();
    SortGrams(&held);
    ListSettings settings;
    FileList list(nullptr, settings);
    DescriptionFileLocation location;
    location.name = row.desc_name;
    // FileList parses the same bytes as the listing does, giving each record's description and
    // continuation.
    list.InitFromEntries(entries, "*.*", 0, location, row.desc_bytes, true);
    for (int i = 0; i < list.Count(); ++i) {
      const FileRecord& rec = *list.At(i);
      // The two texts joined by CRLF; needles holding CR or LF are skipped, so none is checked
      // across the join.
      std::string texts = std::string(rec.GetDesc()) + "\r\n" + std::string(rec.GetContinuation());
      const std::string needle = random.NeedleFrom(texts);
      if (texts.find(needle) == std::string::npos || needle.find('\r') != std::string::npos ||
          needle.find('\n') != std::string::npos)
        continue;
      ++found;
      ASSERT_TRUE(Holds(held, NeedleGrams(needle))) << needle;
    }
  }
  EXPECT_GT(found, 3000);
}

TEST(DirectoryIndex, GramsComeOnceEachDirectoryAfterDirectory) {
  DirectoryIndexer indexer;
  // "abcabc.txt" repeats "abc" inside one name and "ABC.TXT" lowers to the same grams; the second
  // and third directories repeat the first's grams, so a Reset that left bits set would drop them.
  const std::vector<std::vector<std::string>> directories = {
      {"abcabc.txt", "ABC.TXT", "abc"}, {"abc.txt", "xyz"}, {"abc"}};
  for (const std::vector<std::string>& names : directories) {
    std::vector<FindRecord> entries;
    std::vector<Gram> expected;
    for (const std::string& name : names) {
      FindRecord entry;
      entry.Name = name;
      entries.push_back(entry);
      AddNameGrams(name, &expected);
    }
    SortGrams(&expected);
    indexer.Reset();
    indexer.Directory(DirectoryRow(), entries);
    std::vector<Gram> grams = *indexer.grams();
    const size_t count = grams.size();
    SortGrams(&grams);
    // Sorting drops nothing, so grams() gave no repeats.
    EXPECT_EQ(grams.size(), count);
    EXPECT_EQ(grams, expected);
  }
}

TEST(DirectoryIndex, DirectoriesThatGiveMessagesAreNoisy) {
  DirectoryIndexer indexer;
  DirectoryRow row;
  std::vector<FindRecord> entries;
  indexer.Reset();
  indexer.Directory(row, entries);
  EXPECT_EQ(indexer.noisy(), 0);
  row.list_code = kDosAccessDenied;
  indexer.Reset();
  indexer.Directory(row, entries);
  // A listing that failed to open always writes a message.
  EXPECT_EQ(indexer.noisy(), kNoisyAlways);
  row = DirectoryRow();
  row.desc_name = "DESCRIPT.ION";
  row.desc_code = kDosAccessDenied;
  indexer.Reset();
  indexer.Directory(row, entries);
  EXPECT_EQ(indexer.noisy(), kNoisyAlways);
  row.desc_code = kDosOk;
  row.desc_bytes = "a.txt " + std::string(kMaxDescLine + 1, 'x');
  indexer.Reset();
  indexer.Directory(row, entries);
  // A description line longer than kMaxDescLine makes the directory noisy too.
  EXPECT_EQ(indexer.noisy(), kNoisyAlways);
  // An archive's messages are written when its kind is searched.
  ArchiveRecording recording;
  recording.Message("RAR file error: damaged or unreadable archive!");
  ArchiveRow archive;
  archive.members = recording.blob();
  indexer.Reset();
  indexer.Archive("old.zip/inner.rar", archive);
  // The bit follows the kind of the path's last part, ".rar", not the outer ".zip".
  EXPECT_EQ(indexer.noisy(), NoisyKindBit(ArchiveKind::kRar));
  archive = ArchiveRow();
  archive.outcome = int(ArchiveReadOutcome::kUnopenable);
  indexer.Reset();
  indexer.Archive("locked.ZIP", archive);
  // An unopenable archive is noisy for its kind, here from the upper-case ".ZIP".
  EXPECT_EQ(indexer.noisy(), NoisyKindBit(ArchiveKind::kZip));
}

}  // namespace
}  // namespace kestra
