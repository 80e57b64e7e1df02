#include "library/platform/environment.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace kestra {

namespace {

// The canonical absolute form of path with every symbolic link resolved,
// or empty when it does not exist.
std::string RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&free)> resolved(realpath(path.c_str(), nullptr), &free);
  return resolved ? std::string(resolved.get()) : std::string();
}

// Tells whether path is a regular file that may be executed.
bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string RealEnvironment::Get(const std::string& name) const {
  const char* value = getenv(name.c_str());
  return value ? std::string(value) : std::string();
}

std::string RealEnvironment::ProgramPath() const {
  // /proc/self/exe already names the file with every link resolved.
  std::string buffer(PATH_MAX, '\0');
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length > 0 && static_cast<size_t>(length) < buffer.size()) {
    buffer.resize(static_cast<size_t>(length));
    return buffer;
  }
  return ProgramPathFromArgv0(argv0_, Get("PATH"));
}

std::string ProgramPathFromArgv0(const std::string& argv0,
                                 const std::string& path) {
  if (argv0.empty()) return std::string();
  if (argv0.find('/') != std::string::npos) return RealPath(argv0);
  // A bare name was found by the shell along PATH, so look for it there.
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + argv0;
    if (IsExecutableFile(candidate)) return RealPath(candidate);
    start = end + 1;
  }
  return std::string();
}

}  // namespace kestra
