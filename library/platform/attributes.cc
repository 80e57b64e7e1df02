/*
 * Recognizes the description file's name and maps a DOS attribute byte onto a POSIX mode, where
 * only the read-only bit changes write permissions.
 */
#include "library/platform/attributes.h"

#include <sys/stat.h>

#include "library/platform/dos_types.h"
#include "library/text/text_helpers.h"

namespace kestra {

bool IsDescriptionFileName(std::string_view name) {
  // The length test runs first, so only names of exactly twelve bytes reach the case-insensitive
  // comparison.
  return name.size() == 12 && EqualsIgnoringCase(name, "descript.ion");
}

mode_t ModeWithAttributes(mode_t mode, uint8_t attr) {
  if (attr & kAttrReadOnly) return mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  return mode | S_IWUSR;
}

}  // namespace kestra
