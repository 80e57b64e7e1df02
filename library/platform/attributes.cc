#include "library/platform/attributes.h"

#include <sys/stat.h>

#include "library/platform/dos_types.h"
#include "library/text/text_helpers.h"

namespace kestra {

bool IsDescriptionFileName(std::string_view name) {
  return name.size() == 12 && EqualsIgnoringCase(name, "descript.ion");
}

uint8_t AttributesFromMode(mode_t mode, std::string_view name) {
  uint8_t attr = 0;
  if ((mode & S_IWUSR) == 0) attr |= kAttrReadOnly;
  if (S_ISDIR(mode)) attr |= kAttrDirectory;
  if (!name.empty() && name[0] == '.') {
    if (name != "." && name != "..") attr |= kAttrHidden;
  } else if (IsDescriptionFileName(name)) {
    attr |= kAttrHidden;
  }
  return attr;
}

mode_t ModeWithAttributes(mode_t mode, uint8_t attr) {
  if (attr & kAttrReadOnly) return mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  return mode | S_IWUSR;
}

}  // namespace kestra
