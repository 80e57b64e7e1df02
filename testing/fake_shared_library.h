// A library loader for tests: it stands for a system where a library, or
// a function of one, is missing.
#ifndef KESTRA_TESTING_FAKE_SHARED_LIBRARY_H_
#define KESTRA_TESTING_FAKE_SHARED_LIBRARY_H_

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "library/platform/shared_library.h"

namespace kestra {

/// SharedLibraryLoader that opens libraries through the real loader,
/// except those named in missing_libraries, which fail to load; the
/// libraries it opens have none of the symbols named in missing_symbols.
class FakeSharedLibraryLoader : public SharedLibraryLoader {
 public:
  std::unique_ptr<SharedLibrary> Open(const std::string& name) override;

  std::set<std::string> missing_libraries;
  std::set<std::string> missing_symbols;
  std::vector<std::string> opened;  ///< every name asked for, in order
};

}  // namespace kestra

#endif  // KESTRA_TESTING_FAKE_SHARED_LIBRARY_H_
