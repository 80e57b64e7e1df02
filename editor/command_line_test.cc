#include "editor/command_line.h"

#include <gtest/gtest.h>

namespace kestra {
namespace {

TEST(CommandLineTest, OptionsAndPath) {
  struct Case {
    std::vector<std::string> args;
    bool help, mono, dontAsk;
    std::string path;
  };
  const Case cases[] = {
      {{}, false, false, false, ""},
      {{"-H"}, true, false, false, ""},
      {{"-?"}, true, false, false, ""},
      {{"-hello"}, true, false, false, ""},
      {{"-mono", "-dontask", "-help"}, false, true, true, ""},  // two examined
      {{"-dontaskxyz"}, false, false, true, ""},                 // cut to 8
      {{"-dont"}, false, false, false, ""},
      {{"-DontAsk", "Some/Dir"}, false, false, true, "Some/Dir"},
      {{"/usr/Local"}, false, false, false, "/usr/Local"},  // "/" is a path
      {{"/mono"}, false, false, false, "/mono"},
      {{"a", "b"}, false, false, false, "b"},
  };
  for (const Case& c : cases) {
    const CommandLine cl = ParseCommandLine(c.args);
    const std::string what = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(cl.help, c.help) << what;
    EXPECT_EQ(cl.mono, c.mono) << what;
    EXPECT_EQ(cl.dontAsk, c.dontAsk) << what;
    EXPECT_EQ(cl.path, c.path) << what;
  }
}

TEST(CommandLineTest, LongOptions) {
  EXPECT_TRUE(ParseCommandLine({"--help"}).printUsage);
  EXPECT_TRUE(ParseCommandLine({"-mono", "--version"}).printVersion);
  EXPECT_FALSE(ParseCommandLine({"-help"}).printUsage);
  EXPECT_EQ(UsageText().rfind("usage: quillet [-help] [-mono] [-dontask] [path]", 0), 0u);
}

}  // namespace
}  // namespace kestra
