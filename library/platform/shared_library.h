// Loading a shared library while the program runs, and finding its
// functions. A library that few runs need is loaded by those runs alone,
// so the others do not pay for loading it and the libraries it needs in
// turn; a library that is missing fails only the work it serves.
#ifndef KESTRA_LIBRARY_PLATFORM_SHARED_LIBRARY_H_
#define KESTRA_LIBRARY_PLATFORM_SHARED_LIBRARY_H_

#include <memory>
#include <string>

namespace kestra {

/// One loaded library; closed when destroyed, so whoever keeps functions
/// found in it keeps it too.
class SharedLibrary {
 public:
  virtual ~SharedLibrary() = default;
  /// The address of the symbol called name, or null when the library has
  /// none.
  virtual void* Symbol(const char* name) = 0;
};

/// Opens libraries.
class SharedLibraryLoader {
 public:
  virtual ~SharedLibraryLoader() = default;
  /// The library called name (a file name such as "libz.so.1", looked for
  /// where the system's dynamic loader looks), or null when it cannot be
  /// loaded (missing, or a library it needs is).
  virtual std::unique_ptr<SharedLibrary> Open(const std::string& name) = 0;
};

/// The real loader: dlopen, every symbol bound at once and kept out of
/// the process's global symbols, and dlsym.
class RealSharedLibraryLoader : public SharedLibraryLoader {
 public:
  std::unique_ptr<SharedLibrary> Open(const std::string& name) override;
};

}  // namespace kestra

#endif  // KESTRA_LIBRARY_PLATFORM_SHARED_LIBRARY_H_
