#include "finder/output.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <stdexcept>

#include "library/platform/break_flag.h"

namespace kestra {
namespace {

// Keys given beforehand: "waiting" ones are pressed during the output,
// the others are read at the prompt.
class ScriptedKeys : public KeySource {
 public:
  bool KeyWaiting() override { return !waiting.empty(); }
  int ReadKey() override {
    std::deque<int>& from = waiting.empty() ? at_prompt : waiting;
    if (from.empty()) return -1;
    int k = from.front();
    from.pop_front();
    ++reads;
    return k;
  }
  std::deque<int> waiting;
  std::deque<int> at_prompt;
  int reads = 0;
};

struct Ended : std::runtime_error {
  explicit Ended(RunEnd w) : std::runtime_error("ended"), why(w) {}
  RunEnd why;
};

constexpr char kPrompt[] = "\x1b[1m-- more --\x1b[22m\r\x1b[K";

class PagerTest : public ::testing::Test {
 protected:
  PagerTest() : out(&text, true, Charset::kBytes) {
    out.PageOutput = true;
    out.PageLength = 5;
    out.keys = &keys;
    out.SetEndHandler([](RunEnd why) { throw Ended(why); });
    ClearBreak();
  }
  ~PagerTest() override { ClearBreak(); }
  std::string text;
  ScriptedKeys keys;
  Output out;
};

TEST_F(PagerTest, PromptWhenPageFullThenEveryPageLengthMinusOne) {
  keys.at_prompt = {' ', ' ', ' '};
  out.LineCount = 2;  // the header
  for (int i = 1; i <= 10; ++i) out.ListLine("l" + std::to_string(i));
  out.Flush();
  // Prompts after 3 lines (2 + 3 = 5), then after 4 more, and again 4.
  EXPECT_EQ(std::string("l1\nl2\nl3\n") + kPrompt + "l4\nl5\nl6\nl7\n" + kPrompt +
                "l8\nl9\nl10\n",
            text);
  EXPECT_EQ(2, keys.reads);
}

TEST_F(PagerTest, KeyDuringOutputOnlyPausesWithoutRestartingCount) {
  out.LineCount = 0;
  keys.waiting = {'x'};
  keys.at_prompt = {'y', 'z'};
  for (int i = 1; i <= 5; ++i) out.ListLine("l" + std::to_string(i));
  out.Flush();
  // The pressed key pauses after l1 and is dropped; the count runs on, so
  // the page prompt still comes after l5.
  EXPECT_EQ(std::string("l1\n") + kPrompt + "l2\nl3\nl4\nl5\n" + kPrompt, text);
  EXPECT_EQ(3, keys.reads);
  EXPECT_EQ(1, out.LineCount);
}

TEST_F(PagerTest, CtrlCAtPromptBreaks) {
  keys.at_prompt = {kBreakKey};
  out.LineCount = 4;
  try {
    out.ListLine("last");
    FAIL() << "the run went on";
  } catch (const Ended& e) {
    EXPECT_EQ(RunEnd::kBreak, e.why);
  }
  EXPECT_TRUE(BreakRequested());
}

TEST_F(PagerTest, PlainPromptWithoutHilight) {
  out.HilightMore = false;
  keys.at_prompt = {'a'};
  out.LineCount = 4;
  out.ListLine("x");
  out.Flush();
  EXPECT_EQ("x\n-- more --\r\x1b[K", text);
}

TEST(OutputTest, BreakRequestedEndsAtNextLine) {
  std::string text;
  Output out(&text, false, Charset::kBytes);
  out.SetEndHandler([](RunEnd why) { throw Ended(why); });
  out.WriteLine("one");
  RequestBreak();
  EXPECT_THROW(out.WriteLine("two"), Ended);
  ClearBreak();
  out.Flush();
  EXPECT_EQ("one\n", text);
}

TEST(OutputTest, CharsetsKeepControlBytesFromTheTerminal) {
  const std::string hostile = std::string("a\x1b[2Jb\x07\x9b") + "\xe9";
  struct Case {
    Charset charset;
    std::string expected;
  } cases[] = {
      {Charset::kBytes, hostile + "\n"},
      // ESC, BEL and 9Bh become their code page 437 glyphs.
      {Charset::kUtf8, "a\u2190[2Jb\u2022\u00a2\u0398\n"},
      {Charset::kSafeBytes, "a?[2Jb??\xe9\n"},
  };
  for (const Case& c : cases) {
    std::string text;
    Output out(&text, false, c.charset);
    out.WriteLine(hostile);
    out.Flush();
    EXPECT_EQ(c.expected, text);
  }
}

TEST(OutputTest, CharactersShowEachPieceOfAPathByTheRuleForNames) {
  struct Case {
    const char* name;
    std::string line;
    std::string shown;
  } cases[] = {
      {"ascii", "Unable to read directory /tmp/x", "Unable to read directory /tmp/x"},
      {"utf-8 names", "/tmp/caf\xC3\xA9/\xC3\x9C" "bersicht/", "/tmp/café/Übersicht/"},
      // Each name by itself: one not UTF-8 shows its bytes' glyphs, the
      // others stay UTF-8.
      {"one name not utf-8", "/caf\xC3\xA9/caf\x82/\xC3\xA9", "/café/café/é"},
      {"a utf-8 sequence in a name that is not", "/caf\xC3\xA9\xFF/",
       "/caf├⌐\u00a0/"},
      {"control bytes", "/a\x01" "b/c\td", "/a☺b/c○d"},
      {"c1 control in utf-8", "/a\xC2\x85" "b", "/a\uFFFDb"},
      // A line laid out for the terminal passes unchanged.
      {"shown line", "日本語~ .txt  café ☺ ├⌐ \uFFFD", "日本語~ .txt  café ☺ ├⌐ \uFFFD"},
  };
  for (const Case& c : cases) {
    std::string text;
    Output out(&text, false, Charset::kUtf8);
    out.WriteLine(c.line);
    out.Flush();
    EXPECT_EQ(c.shown + "\n", text) << c.name;
  }
}

TEST(OutputTest, StoredLinesKeepTheirBytesInEveryCharset) {
  const std::string path = "/tmp/caf\x82/\xC3\xA9\x01";
  for (Charset charset : {Charset::kBytes, Charset::kUtf8, Charset::kSafeBytes}) {
    std::string text;
    Output out(&text, false, charset);
    out.WriteStoredLine(path);
    out.Flush();
    EXPECT_EQ(path + "\n", text);
  }
}

TEST(OutputTest, EndLineOnlyWhenSomethingStandsOnIt) {
  std::string text;
  Output out(&text, false, Charset::kBytes);
  out.WriteLine("x");
  out.EndLine();
  out.WriteFinalLine("y");
  EXPECT_EQ("x\ny\n", text);
}

TEST(OutputTest, ClosedPipeEndsQuietly) {
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  close(fds[0]);
  InstallBreakHandler();  // ignores SIGPIPE
  Output out(fds[1], false, Charset::kBytes);
  out.SetEndHandler([](RunEnd why) { throw Ended(why); });
  out.WriteLine("lost");
  try {
    out.Flush();
    FAIL() << "the write succeeded";
  } catch (const Ended& e) {
    EXPECT_EQ(RunEnd::kPipeClosed, e.why);
  }
  close(fds[1]);
}

TEST(OutputTest, CharsetChoice) {
  EXPECT_EQ(Charset::kUtf8, ChooseCharset(true, true));
  EXPECT_EQ(Charset::kUtf8, ChooseCharset(false, true));
  EXPECT_EQ(Charset::kSafeBytes, ChooseCharset(true, false));
  EXPECT_EQ(Charset::kBytes, ChooseCharset(false, false));
}

}  // namespace
}  // namespace kestra
