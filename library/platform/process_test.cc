#include "library/platform/process.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "library/platform/dos_types.h"
#include "testing/fake_environment.h"
#include "testing/scoped_temp_dir.h"

namespace kestra {
namespace {

TEST(QuoteForShellTest, Table) {
  const struct {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"readme.txt", "'readme.txt'"},
      {"", "''"},
      {"a b", "'a b'"},
      {"it's", "'it'\\''s'"},
      {"''", "''\\'''\\'''"},
      {"$(x)`y`;z\n", "'$(x)`y`;z\n'"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteForShell(c.text), c.quoted) << c.text;
}

TEST(CommandInterpreterTest, ComspecThenShellThenBinSh) {
  FakeEnvironment env;
  EXPECT_EQ(CommandInterpreter(env), "/bin/sh");
  env.vars["SHELL"] = "/bin/bash";
  EXPECT_EQ(CommandInterpreter(env), "/bin/bash");
  env.vars["COMSPEC"] = "/opt/shell";
  EXPECT_EQ(CommandInterpreter(env), "/opt/shell");
}

// A scratch directory for what the children write.
class RealProcessTest : public ::testing::Test {
 protected:
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

  ScopedTempDir tmp_;
  const std::string dir_ = tmp_.path();
};

// A real shell given the quoted name hands the child exactly the name,
// and none of the name's shell syntax runs.
TEST_F(RealProcessTest, ShellReceivesQuotedNameWhole) {
  const std::string marker = dir_ + "/ran";
  const std::string hostile[] = {
      "a b;x.txt",
      "it's \"quoted\"",
      "$(touch " + marker + ")",
      "`touch " + marker + "`",
      "x; touch " + marker,
      "line\nbreak\n",
      "-rf",
      "tab\there & | > < * ? ~ \\ !",
      "''",
  };
  RealProcessRunner runner;
  for (const std::string& name : hostile) {
    const std::string out = dir_ + "/out";
    ASSERT_EQ(runner.Run("/bin/sh", {"-c", "printf %s " + QuoteForShell(name) + " > " +
                                               QuoteForShell(out)}),
              kDosOk);
    EXPECT_EQ(Read(out), name);
    EXPECT_FALSE(Exists(marker)) << name;
  }
}

TEST_F(RealProcessTest, ArgumentsReachTheProgramUnchanged) {
  RealProcessRunner runner;
  const std::string out = dir_ + "/args";
  ASSERT_EQ(runner.Run("sh", {"-c", "printf '[%s]' \"$@\" > \"$0\"", out, "a b", "$HOME", ""}),
            kDosOk);
  EXPECT_EQ(Read(out), "[a b][$HOME][]");
}

TEST_F(RealProcessTest, ExitStatusIsNoFailure) {
  RealProcessRunner runner;
  EXPECT_EQ(runner.Run("/bin/sh", {"-c", "exit 3"}), kDosOk);
}

TEST_F(RealProcessTest, MissingProgramFails) {
  RealProcessRunner runner;
  EXPECT_NE(runner.Run(dir_ + "/no-such-program", {}), kDosOk);
  EXPECT_NE(runner.Run("no-such-program-anywhere-kestra", {}), kDosOk);
  EXPECT_NE(runner.Run("", {}), kDosOk);
  // A file that is not executable cannot be started either.
  std::ofstream(dir_ + "/plain") << "data";
  EXPECT_NE(runner.Run(dir_ + "/plain", {}), kDosOk);
}

}  // namespace
}  // namespace kestra
