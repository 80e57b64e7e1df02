// A temporary directory for one test or benchmark, removed with all it
// holds when it goes out of scope.
#ifndef KESTRA_TESTING_SCOPED_TEMP_DIR_H_
#define KESTRA_TESTING_SCOPED_TEMP_DIR_H_

#include <string>
#include <string_view>

namespace kestra {

/// Makes a fresh directory under the system's temporary directory
/// ($TMPDIR, else /tmp) and removes it and everything below it in the
/// destructor, so that it goes also when an assertion ends a test early.
/// Directories the test made unreadable or unwritable are opened up before
/// the removal. Throws std::runtime_error when no directory can be made.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  /// The directory's absolute path, without a trailing "/".
  const std::string& path() const { return path_; }
  /// The path of name inside the directory.
  std::string Path(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace kestra

#endif  // KESTRA_TESTING_SCOPED_TEMP_DIR_H_
