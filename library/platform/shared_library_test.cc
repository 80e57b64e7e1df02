#include "library/platform/shared_library.h"

#include <gtest/gtest.h>

#include <string>

namespace kestra {
namespace {

// The build names a library that is surely installed: the archive
// library's file name, as the finder loads it.
constexpr char kPresent[] = KESTRA_LIBARCHIVE_SONAME;

TEST(SharedLibraryTest, FindsTheFunctionsOfALoadedLibrary) {
  RealSharedLibraryLoader loader;
  std::unique_ptr<SharedLibrary> library = loader.Open(kPresent);
  ASSERT_NE(library, nullptr);
  EXPECT_NE(library->Symbol("archive_read_new"), nullptr);
  EXPECT_EQ(library->Symbol("kestra_no_such_function"), nullptr);
}

TEST(SharedLibraryTest, ALibraryThatCannotBeFoundIsNotOpened) {
  RealSharedLibraryLoader loader;
  for (const std::string& name :
       {std::string("libkestra-no-such-library.so.0"), std::string(),
        // Only names are looked up, never paths.
        std::string("./") + kPresent, std::string("/nonexistent/") + kPresent}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(loader.Open(name), nullptr);
  }
}

}  // namespace
}  // namespace kestra
