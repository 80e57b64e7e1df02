#include "testing/fake_shared_library.h"

#include <utility>

namespace kestra {

namespace {

/// A real library with some of its symbols hidden.
class HidingSharedLibrary : public SharedLibrary {
 public:
  HidingSharedLibrary(std::unique_ptr<SharedLibrary> real,
                      std::set<std::string> hidden)
      : real_(std::move(real)), hidden_(std::move(hidden)) {}

  void* Symbol(const char* name) override {
    return hidden_.count(name) != 0 ? nullptr : real_->Symbol(name);
  }

 private:
  std::unique_ptr<SharedLibrary> real_;
  std::set<std::string> hidden_;
};

}  // namespace

std::unique_ptr<SharedLibrary> FakeSharedLibraryLoader::Open(const std::string& name) {
  opened.push_back(name);
  if (missing_libraries.count(name) != 0) return nullptr;
  std::unique_ptr<SharedLibrary> real = RealSharedLibraryLoader().Open(name);
  if (real == nullptr) return nullptr;
  return std::make_unique<HidingSharedLibrary>(std::move(real), missing_symbols);
}

}  // namespace kestra
