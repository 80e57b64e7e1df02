// The mapping between POSIX file status and DOS attribute bits.
#ifndef KESTRA_LIBRARY_PLATFORM_ATTRIBUTES_H_
#define KESTRA_LIBRARY_PLATFORM_ATTRIBUTES_H_

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string_view>

#include "library/platform/dos_types.h"

namespace kestra {

/// Tells whether name is the description file's name in any case.
bool IsDescriptionFileName(std::string_view name);

/// Tells whether an entry named name is hidden: its name begins with a
/// dot (not "." or "..") or is the description file's in any case.
inline bool HiddenByName(std::string_view name) {
  if (!name.empty() && name[0] == '.') return name != "." && name != "..";
  return name.size() == 12 && IsDescriptionFileName(name);
}

/// The attribute byte of an entry with the given mode and name: read-only
/// when the owner has no write permission, hidden when HiddenByName says
/// so, directory for a directory. System and archive are never set.
/// Inline: a listing takes it for every entry.
inline uint8_t AttributesFromMode(mode_t mode, std::string_view name) {
  uint8_t attr = 0;
  if ((mode & S_IWUSR) == 0) attr |= kAttrReadOnly;
  if (S_ISDIR(mode)) attr |= kAttrDirectory;
  if (HiddenByName(name)) attr |= kAttrHidden;
  return attr;
}

/// The mode that setting attr on a file of the given mode gives: clearing
/// read-only adds the owner's write permission, setting it removes every
/// write permission. Hidden, system and archive change nothing.
mode_t ModeWithAttributes(mode_t mode, uint8_t attr);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_ATTRIBUTES_H_
