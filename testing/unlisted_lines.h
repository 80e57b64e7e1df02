// What a description file read keeps for no entry, as texts a test can
// compare: the lines that describe no entry and the lines on top.
#ifndef KESTRA_TESTING_UNLISTED_LINES_H_
#define KESTRA_TESTING_UNLISTED_LINES_H_

#include <string>
#include <vector>

#include "library/descriptions/description_file.h"

namespace kestra {

/// A line that describes no entry, with the continuation lines that
/// follow it (each followed by CR LF).
struct UnlistedLine {
  std::string text;
  std::string continuation;
  bool operator==(const UnlistedLine&) const = default;
};

/// The lines of file that describe no entry, in file order.
std::vector<UnlistedLine> UnlistedLines(const DescriptionFile& file);

/// The continuation lines above every other line of file, each followed
/// by CR LF.
std::string LeadingText(const DescriptionFile& file);

}  // namespace kestra

#endif  // KESTRA_TESTING_UNLISTED_LINES_H_
