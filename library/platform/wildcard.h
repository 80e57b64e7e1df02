// Name matching with DOS wildcards, as long-name systems apply them.
#ifndef KESTRA_LIBRARY_PLATFORM_WILDCARD_H_
#define KESTRA_LIBRARY_PLATFORM_WILDCARD_H_

#include <string_view>

namespace kestra {

/// Tells whether name matches pattern. Case of A-Z is ignored. "?" is any
/// one character and "*" any run of characters (empty included). A pattern
/// ending in ".*" also matches a name without an extension ("name.*"
/// matches "name"), and "*.*" matches every name.
///
/// DOS patterns fill the 8.3 fields with "?" ("*.ZIP" is "????????.ZIP"),
/// which would shut out every longer name. So a run of "?" that ends the
/// name part (the text before the pattern's last dot) and brings it to 8
/// characters acts as "*", and so does a run that ends the extension part
/// and brings it to 3: "????????.ZIP" matches every name ending in .zip,
/// "ab??????" is "ab*", "????????.???" is "*.*". Other "?" stand for
/// exactly one character.
bool MatchesPattern(std::string_view pattern, std::string_view name);

/// Whether pattern matches every name ("*", "*.*", "????????.???"), so that
/// a scan need not try it on each.
bool MatchesEveryName(std::string_view pattern);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_WILDCARD_H_
