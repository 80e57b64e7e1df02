#include "testing/fixtures.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace kestra {

std::string SourcePath(const std::string& relative) {
  // The build names the source tree.
  return std::string(KESTRA_SOURCE_DIR) + "/" + relative;
}

std::string ArchiveFixture(const std::string& name) {
  return SourcePath("tests/fixtures/archives/" + name);
}

std::string ReadFixture(const std::string& name) {
  const std::string path = ArchiveFixture(name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw FixtureMissing(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FixtureMissing(path);
  std::string bytes((std::istreambuf_iterator<char>(in)),
                    std::istreambuf_iterator<char>());
  if (in.bad()) throw FixtureMissing(path);
  return bytes;
}

}  // namespace kestra
