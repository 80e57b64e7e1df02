// The suite's version and the banner lines both programs print.
#ifndef KESTRA_LIBRARY_VERSION_H_
#define KESTRA_LIBRARY_VERSION_H_

#include "library/version_number.h"

namespace kestra {

/// The suite's version number: the project version given to CMake.
constexpr const char kVersion[] = KESTRA_VERSION_STRING;

/// The copyright notice that follows a program's name and version.
constexpr const char kCopyright[] = "Copyright (c) 2026 the KESTRA developers";

}  // namespace kestra

#endif  // KESTRA_LIBRARY_VERSION_H_
