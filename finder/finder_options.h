// The finder's command line: the options, the filename arguments and the
// usage request.
#ifndef KESTRA_FINDER_FINDER_OPTIONS_H_
#define KESTRA_FINDER_FINDER_OPTIONS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/settings/settings.h"

namespace kestra {

/// The most filename patterns a run takes.
constexpr size_t kMaxPatterns = 6;
/// The longest description search text.
constexpr size_t kMaxDescSearch = 200;

/// The run's options and what the filename arguments gave.
struct FinderOptions {
  bool BareListing = false;
  bool PageOutput = false;
  bool SubdirsOnly = false;
  bool AllDrives = false;
  bool FixedDrives = false;
  bool AttrFilter = false;
  uint8_t AttrWanted = 0;          ///< r 01h, h 02h, s 04h, a 20h
  std::string AttrText = "....";   ///< "rhsa" letters of AttrWanted
  bool ShowHidden = false;         ///< the attribute filter asked for h
  std::string DescSearch;          ///< case kept, at most 200 characters
  /// DescSearch is compared as characters with the decoded descriptions
  /// (its text is UTF-8, the locale's); otherwise byte for byte.
  bool DescSearchByCharacters = false;
  /// An archive without a description of its own shows and is searched
  /// by its FILE_ID.DIZ; "-n" and diz=no in the settings turn it off.
  bool TakeDiz = true;
  /// The archive kinds searched ("-z" letters a, l, z, r, 7, c, p, t, i).
  bool SearchArj = true;
  bool SearchLzh = true;
  bool SearchZip = true;
  bool SearchRar = true;
  bool SearchSevenZip = true;
  bool SearchCabinet = true;
  bool SearchArc = true;
  bool SearchTar = true;
  bool SearchIso = true;
  /// Archives inside archives are unpacked into memory up to this many
  /// bytes (the setting nestedlimit of [Finder], in MiB); 0 looks into no
  /// archive inside an archive.
  uint64_t NestedLimit = uint64_t{16} << 20;
  std::vector<std::string> Patterns{"*.*"};  ///< 1 to 6 lower-case patterns
  std::string StartDir;            ///< absolute, ends in "/"; empty until set
  std::optional<uint8_t> Margin;   ///< option "m", modulo 256
  bool Record = false;             ///< "-u": record a tree in the catalog
  bool DropRecord = false;         ///< "-u-": drop a tree from the catalog
  bool FromCatalog = false;        ///< "-k": search the catalog, not the disk
  bool WantsHelp = false;          ///< "--help" among the options
  bool WantsVersion = false;       ///< "--version" among the options

  /// Tells whether any archive kind is searched.
  bool AnyArchiveKind() const {
    return SearchArj || SearchLzh || SearchZip || SearchRar || SearchSevenZip ||
           SearchCabinet || SearchArc || SearchTar || SearchIso;
  }

  /// Switches every archive kind off.
  void NoArchiveKinds() {
    SearchArj = SearchLzh = SearchZip = SearchRar = SearchSevenZip =
        SearchCabinet = SearchArc = SearchTar = SearchIso = false;
  }
};

/// The bytes up to which an archive inside an archive is unpacked into
/// memory: the setting nestedlimit of [Finder] in MiB (16 when absent or
/// not a number; 0, or less, looks into none).
uint64_t NestedLimitSetting(const SettingsStore& settings);

/// Tells whether the first argument asks for the usage text: "-?" or "-h"
/// in either case.
bool IsUsageRequest(const std::vector<std::string>& args);

/// Reads the options from the first argument on and returns the number of
/// arguments taken as options; the rest are filename arguments. An option
/// begins with "-"; "/" begins a path. redirected tells whether output is
/// redirected ("-p" is then ignored).
size_t ReadOptions(const std::vector<std::string>& args, bool redirected,
                   FinderOptions* opts);

/// The margin of an argument "-m:nn" or "-mnn": the text after "-m", one
/// leading ":" skipped, read as a whole number (leading blanks skipped,
/// decimal or "$" and hexadecimal, optional sign), its low 8 bits. A text
/// that is not wholly a number gives 0.
uint8_t MarginFromArgument(std::string_view arg);

/// Reads the filename arguments args[first..] into opts->Patterns. The
/// directory part of the first argument that has one becomes StartDir
/// (made absolute against current_dir, ending in "/") and switches
/// SubdirsOnly on. At most kMaxPatterns arguments may be given; the caller
/// checks that first.
void ReadFilenameArguments(const std::vector<std::string>& args, size_t first,
                           const std::string& current_dir, FinderOptions* opts);

}  // namespace kestra

#endif  // KESTRA_FINDER_FINDER_OPTIONS_H_
