// Path helpers: splitting, joining, relative paths, the search of a name in
// the current directory and along PATH, and the look-up of a file name
// without regard to case.
#ifndef KESTRA_LIBRARY_PLATFORM_PATHS_H_
#define KESTRA_LIBRARY_PLATFORM_PATHS_H_

#include <string>
#include <string_view>

#include "library/platform/environment.h"
#include "library/platform/file_system.h"

namespace kestra {

/// A path cut into its directory (with its trailing "/", empty when the
/// path has none), its name and its extension. The extension starts at the
/// last dot that is not the name's first character; "." and ".." have no
/// extension.
struct SplitPathResult {
  std::string Dir;
  std::string Name;
  std::string Ext;
};

/// Splits a path into directory, name and extension.
SplitPathResult SplitPath(std::string_view path);

/// Where the extension of a bare entry name begins: at its last dot that
/// is not its first character; name.size() when it has none (and for
/// ".."). Inline: every entry a listing reads is split by it.
inline size_t ExtensionStart(std::string_view name) {
  // From the end, where an extension's dot lies near.
  for (size_t i = name.size(); i-- > 1;) {
    if (name[i] != '.') continue;
    return i == 1 && name.size() == 2 && name[0] == '.' ? name.size() : i;
  }
  return name.size();
}

/// Splits a bare entry name into name part and extension (with its dot).
void SplitName(std::string_view name, std::string* base, std::string* ext);

/// Joins a directory and a name with exactly one "/" between them; an empty
/// dir gives name alone.
std::string JoinPath(std::string_view dir, std::string_view name);

/// Makes path absolute against base (an absolute directory) and removes
/// "." and ".." components and doubled separators. The result has no
/// trailing "/" except for the root "/". ".." at the root stays at the
/// root; a relative base is taken from the root.
std::string NormalizePath(std::string_view base, std::string_view path);

/// A directory's text without its trailing separators (a part of dir):
/// empty for "/".
std::string_view WithoutTrailingSlash(std::string_view dir);

/// The text that stands for a directory in headings and messages: the path
/// without its trailing "/", or "/" for the root.
std::string DisplayDirectory(std::string_view dir);

/// Looks for an entry of dir named name without regard to the case of A-Z.
/// An exact match is preferred, then the all-upper-case form, then the
/// all-lower-case form, then the first other match in directory order.
/// Returns the name as stored, or empty when none exists. Directories are
/// skipped when files_only is set.
std::string FindNameIgnoringCase(FileSystem* fs, const std::string& dir,
                                 std::string_view name, bool files_only = true);

/// Searches for a file named name (any case) in the current directory, then
/// in each directory of the PATH variable in order (split on ":"; an empty
/// element is the current directory). Returns its full path, or empty when
/// none is found or name is not a bare name.
std::string SearchAlongPath(FileSystem* fs, const Environment& env,
                            std::string_view name);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_PATHS_H_
