// A process runner for tests: it records what would have run.
#ifndef KESTRA_TESTING_FAKE_PROCESS_H_
#define KESTRA_TESTING_FAKE_PROCESS_H_

#include <functional>
#include <string>
#include <vector>

#include "library/platform/process.h"

namespace kestra {

/// ProcessRunner that runs nothing: each call is recorded, on_run (when
/// set) is called in place of the child, and result is returned.
class FakeProcessRunner : public ProcessRunner {
 public:
  /// One recorded run.
  struct Call {
    std::string program;
    std::vector<std::string> args;
  };

  int Run(const std::string& program,
          const std::vector<std::string>& args) override;

  std::vector<Call> calls;        ///< every run, in order
  int result = 0;                 ///< what Run returns (kDosOk by default)
  std::function<void()> on_run;   ///< stands for the child while it runs
};

}  // namespace kestra

#endif  // KESTRA_TESTING_FAKE_PROCESS_H_
