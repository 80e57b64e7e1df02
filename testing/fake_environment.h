// An environment for tests: variables and the program's path given by the
// test.
#ifndef KESTRA_TESTING_FAKE_ENVIRONMENT_H_
#define KESTRA_TESTING_FAKE_ENVIRONMENT_H_

#include <map>
#include <string>

#include "library/platform/environment.h"

namespace kestra {

/// Environment kept in a map.
class FakeEnvironment : public Environment {
 public:
  std::string Get(const std::string& name) const override {
    auto it = vars.find(name);
    return it == vars.end() ? std::string() : it->second;
  }
  std::string ProgramPath() const override { return program_path; }

  std::map<std::string, std::string> vars;
  std::string program_path;
};

}  // namespace kestra

#endif  // KESTRA_TESTING_FAKE_ENVIRONMENT_H_
