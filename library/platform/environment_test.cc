#include "library/platform/environment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "testing/scoped_temp_dir.h"

namespace kestra {
namespace {

TEST(Environment, GetReadsTheProcessEnvironment) {
  setenv("KESTRA_ENV_TEST", "C:\\value with blanks", 1);
  RealEnvironment env;
  EXPECT_EQ(env.Get("KESTRA_ENV_TEST"), "C:\\value with blanks");
  unsetenv("KESTRA_ENV_TEST");
  EXPECT_EQ(env.Get("KESTRA_ENV_TEST"), "");
}

TEST(Environment, ProgramPathIsTheRunningBinary) {
  RealEnvironment env("ignored");
  const std::string path = env.ProgramPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path.front(), '/');
  EXPECT_NE(path.find("environment_test"), std::string::npos) << path;
  struct stat st;
  EXPECT_EQ(stat(path.c_str(), &st), 0);
}

class ProgramPathFromArgv0Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir((dir_ + "/bin").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir_ + "/real").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir_ + "/plain").c_str(), 0755), 0);
    std::ofstream(dir_ + "/real/quillet") << "#!/bin/sh\n";
    ASSERT_EQ(chmod((dir_ + "/real/quillet").c_str(), 0755), 0);
    std::ofstream(dir_ + "/plain/quillet") << "not executable";
    ASSERT_EQ(symlink("../real/quillet", (dir_ + "/bin/quillet").c_str()), 0);
    ASSERT_NE(realpath(dir_.c_str(), resolved_), nullptr);
  }
  ScopedTempDir tmp_;
  const std::string dir_ = tmp_.path();
  char resolved_[PATH_MAX];
};

TEST_F(ProgramPathFromArgv0Test, ResolvesPathsAndSearchesPath) {
  const std::string want = std::string(resolved_) + "/real/quillet";
  EXPECT_EQ(ProgramPathFromArgv0(dir_ + "/bin/quillet", ""), want);
  EXPECT_EQ(ProgramPathFromArgv0(dir_ + "/bin/../bin/quillet", ""), want);
  // Along PATH, a file that may not be executed is passed over.
  EXPECT_EQ(ProgramPathFromArgv0("quillet", "/nonexistent:" + dir_ + "/plain:" + dir_ + "/bin"),
            want);
  EXPECT_EQ(ProgramPathFromArgv0("quillet", dir_ + "/plain"), "");
  EXPECT_EQ(ProgramPathFromArgv0(dir_ + "/bin/missing", dir_ + "/bin"), "");
  EXPECT_EQ(ProgramPathFromArgv0("", dir_ + "/bin"), "");
}

TEST_F(ProgramPathFromArgv0Test, EmptyPathElementIsTheCurrentDirectory) {
  char saved[PATH_MAX];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir((dir_ + "/bin").c_str()), 0);
  const std::string found = ProgramPathFromArgv0("quillet", "/nonexistent::");
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_EQ(found, std::string(resolved_) + "/real/quillet");
}

}  // namespace
}  // namespace kestra
