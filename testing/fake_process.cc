#include "testing/fake_process.h"

namespace kestra {

int FakeProcessRunner::Run(const std::string& program,
                           const std::vector<std::string>& args) {
  calls.push_back({program, args});
  if (on_run) on_run();
  return result;
}

}  // namespace kestra
