// The mapping between POSIX file status and DOS attribute bits.
#ifndef KESTRA_LIBRARY_PLATFORM_ATTRIBUTES_H_
#define KESTRA_LIBRARY_PLATFORM_ATTRIBUTES_H_

#include <sys/types.h>

#include <cstdint>
#include <string_view>

namespace kestra {

/// The attribute byte of an entry with the given mode and name: read-only
/// when the owner has no write permission, hidden when the name begins with
/// a dot (not "." or "..") or is the description file in any case,
/// directory for a directory. System and archive are never set.
uint8_t AttributesFromMode(mode_t mode, std::string_view name);

/// The mode that setting attr on a file of the given mode gives: clearing
/// read-only adds the owner's write permission, setting it removes every
/// write permission. Hidden, system and archive change nothing.
mode_t ModeWithAttributes(mode_t mode, uint8_t attr);

/// Tells whether name is the description file's name in any case.
bool IsDescriptionFileName(std::string_view name);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_ATTRIBUTES_H_
