#include "library/platform/find.h"

#include <utility>

#include "library/platform/wildcard.h"

namespace kestra {

bool AttributesMatchMask(uint8_t attr, uint8_t mask) {
  if (attr & kAttrVolume) return false;
  const uint8_t special = attr & (kAttrHidden | kAttrSystem | kAttrDirectory);
  return (special & ~mask) == 0;
}

int DirectorySearch::FindFirst(const std::string& spec, uint8_t mask,
                               FindRecord* found) {
  entries_.clear();
  next_ = 0;
  mask_ = mask;
  const size_t slash = spec.rfind('/');
  std::string dir;
  if (slash == std::string::npos) {
    dir = ".";
    pattern_ = spec;
  } else {
    dir = spec.substr(0, slash + 1);
    pattern_ = spec.substr(slash + 1);
  }
  if (const int code = fs_->ListDirectory(dir, &entries_); code != kDosOk) {
    entries_.clear();
    return code;
  }
  return FindNext(found);
}

int DirectorySearch::FindNext(FindRecord* found) {
  while (next_ < entries_.size()) {
    FindRecord& entry = entries_[next_++];
    if (AttributesMatchMask(entry.Attr, mask_) &&
        MatchesPattern(pattern_, entry.Name)) {
      // Each entry is handed over once, so it can be moved out.
      *found = std::move(entry);
      return kDosOk;
    }
  }
  return kDosNoMoreFiles;
}

}  // namespace kestra
