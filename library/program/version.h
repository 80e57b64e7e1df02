// The suite's version and the banner lines both programs print.
#ifndef KESTRA_LIBRARY_VERSION_H_
#define KESTRA_LIBRARY_VERSION_H_

#include <string>
#include <string_view>
#include <vector>

#include "library/program/version_number.h"

namespace kestra {

/// The suite's version number: the project version given to CMake.
constexpr const char kVersion[] = KESTRA_VERSION_STRING;

/// The copyright notice that follows a program's name and version.
constexpr const char kCopyright[] = "Copyright (c) 2026 the KESTRA developers";

/// The licence the suite is given under, as --version states it.
constexpr const char kLicence[] =
    "MIT License: free to use, copy, change and share; no warranty.";

/// The lines --version prints for program (its name as it is run): the
/// name and version, the copyright notice and the licence.
std::vector<std::string> VersionLines(std::string_view program);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_VERSION_H_
