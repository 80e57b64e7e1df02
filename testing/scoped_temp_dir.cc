#include "testing/scoped_temp_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace kestra {

namespace fs = std::filesystem;

namespace {

// Gives the owner every right on dir and on each directory below it, so
// that remove_all can go everywhere. Symbolic links are not followed.
void OpenUp(const fs::path& dir) {
  std::error_code ec;
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->symlink_status(ec).type() == fs::file_type::directory) OpenUp(it->path());
  }
}

}  // namespace

ScopedTempDir::ScopedTempDir() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string templ = (base / "kestra-test-XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary directory from " + templ);
  }
  path_ = templ;
}

ScopedTempDir::~ScopedTempDir() {
  OpenUp(path_);
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string ScopedTempDir::Path(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

}  // namespace kestra
