// The fixtures committed under tests/: archives, and the paths of the
// generators that write others.
#ifndef KESTRA_TESTING_FIXTURES_H_
#define KESTRA_TESTING_FIXTURES_H_

#include <stdexcept>
#include <string>

namespace kestra {

/// Thrown when a fixture cannot be read, so that the test that asked for
/// it fails instead of going on with empty bytes.
class FixtureMissing : public std::runtime_error {
 public:
  explicit FixtureMissing(const std::string& path)
      : std::runtime_error("cannot read the fixture " + path) {}
};

/// The absolute path of a file in the source tree, given relative to it
/// ("tests/desc_corpus.sh").
std::string SourcePath(const std::string& relative);

/// The absolute path of an archive fixture in the source tree.
std::string ArchiveFixture(const std::string& name);

/// The whole content of an archive fixture; throws FixtureMissing when the
/// file cannot be read.
std::string ReadFixture(const std::string& name);

}  // namespace kestra

#endif  // KESTRA_TESTING_FIXTURES_H_
