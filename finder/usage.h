// The finder's fixed texts: the banner, the usage text and the header of
// a listing.
#ifndef KESTRA_FINDER_USAGE_H_
#define KESTRA_FINDER_USAGE_H_

#include <string>
#include <vector>

#include "finder/finder_options.h"

namespace kestra {

/// trakka's banner line: program name, version and copyright notice.
std::string TrakkaBannerLine();

/// The lines of the usage text.
std::vector<std::string> UsageLines();

/// The header lines of a listing for opts (StartDir in its final form).
std::vector<std::string> HeaderLines(const FinderOptions& opts);

/// The message for more filename arguments than the pattern list holds.
std::string TooManyFilenamesMessage();

}  // namespace kestra

#endif  // KESTRA_FINDER_USAGE_H_
