// The process environment: variables and the path of the program's own
// file. RealEnvironment reads the process; tests use FakeEnvironment
// (testing/fake_environment.h).
#ifndef KESTRA_LIBRARY_PLATFORM_ENVIRONMENT_H_
#define KESTRA_LIBRARY_PLATFORM_ENVIRONMENT_H_

#include <string>
#include <utility>

namespace kestra {

/// Interface to the environment.
class Environment {
 public:
  virtual ~Environment() = default;
  /// The value of a variable, empty when it is not set.
  virtual std::string Get(const std::string& name) const = 0;
  /// The absolute path of the running program's file, symbolic links
  /// resolved; empty when it cannot be found.
  virtual std::string ProgramPath() const = 0;
};

/// The real process environment. argv0 is used for ProgramPath when
/// /proc/self/exe cannot be read.
class RealEnvironment : public Environment {
 public:
  explicit RealEnvironment(std::string argv0 = "") : argv0_(std::move(argv0)) {}
  std::string Get(const std::string& name) const override;
  std::string ProgramPath() const override;

 private:
  std::string argv0_;
};

/// The program's file found from argv0 alone: argv0 itself when it holds a
/// "/", else the first executable file of that name along path (a PATH
/// value; an empty element is the current directory). Symbolic links are
/// resolved; empty when nothing is found.
std::string ProgramPathFromArgv0(const std::string& argv0,
                                 const std::string& path);

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_ENVIRONMENT_H_
