// Name matching with DOS wildcards, as long-name systems apply them.
#ifndef KESTRA_LIBRARY_PLATFORM_WILDCARD_H_
#define KESTRA_LIBRARY_PLATFORM_WILDCARD_H_

#include <string_view>

namespace kestra {

/// Tells whether name matches pattern. Case of A-Z is ignored. "?" is any
/// one character and "*" any run of characters (empty included). A pattern
/// ending in ".*" also matches a name without an extension ("name.*"
/// matches "name"), and "*.*" matches every name.
bool MatchesPattern(std::string_view pattern, std::string_view name);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_WILDCARD_H_
