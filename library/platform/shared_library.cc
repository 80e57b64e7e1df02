#include "library/platform/shared_library.h"

#include <dlfcn.h>

namespace kestra {

namespace {

class RealSharedLibrary : public SharedLibrary {
 public:
  explicit RealSharedLibrary(void* handle) : handle_(handle) {}
  ~RealSharedLibrary() override { dlclose(handle_); }
  RealSharedLibrary(const RealSharedLibrary&) = delete;
  RealSharedLibrary& operator=(const RealSharedLibrary&) = delete;

  void* Symbol(const char* name) override { return dlsym(handle_, name); }

 private:
  void* handle_;
};

}  // namespace

std::unique_ptr<SharedLibrary> RealSharedLibraryLoader::Open(const std::string& name) {
  // A name with a "/" would be taken as a path; only names are looked up.
  if (name.empty() || name.find('/') != std::string::npos) return nullptr;
  // RTLD_NOW: a library that lacks a symbol it needs fails here, not
  // in the middle of the work.
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  return std::make_unique<RealSharedLibrary>(handle);
}

}  // namespace kestra
