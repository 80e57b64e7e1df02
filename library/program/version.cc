#include "library/program/version.h"

namespace kestra {

std::vector<std::string> VersionLines(std::string_view program) {
  return {std::string(program) + " " + kVersion, kCopyright, kLicence};
}

}  // namespace kestra
