#include "finder/output.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "library/platform/break_flag.h"
#include "testing/scoped_temp_dir.h"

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

// A settings text carries no control byte out in any charset, also where
// other lines keep their bytes (a redirected output in a locale other
// than UTF-8); the line end of a line written after it stays.
TEST(OutputTest, SettingsTextsNeverCarryControlBytes) {
  const std::string hostile = std::string("Unknown code page \x1b]0;x\x07\x7f\x1b[2J; 437 is used.");
  struct Case {
    Charset charset;
    std::string expected;
  } cases[] = {
      {Charset::kBytes, "Unknown code page ?]0;x???[2J; 437 is used."},
      {Charset::kSafeBytes, "Unknown code page ?]0;x???[2J; 437 is used."},
      {Charset::kUtf8, "Unknown code page \u2190]0;x\u2022\u2302\u2190[2J; 437 is used."},
  };
  for (const Case& c : cases) {
    std::string text;
    Output out(&text, false, c.charset);
    const std::string shown = out.SettingsText(hostile);
    EXPECT_EQ(shown, c.expected);
    out.WriteLine(shown);
    out.Flush();
    EXPECT_EQ(text, c.expected + "\n");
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

TEST(OutputTest, BreakRequestedEndsAtNextStoredLine) {
  std::string text;
  Output out(&text, false, Charset::kBytes);
  out.SetEndHandler([](RunEnd why) { throw Ended(why); });
  out.WriteStoredLine({"/d/", "one", ".txt"});
  RequestBreak();
  EXPECT_THROW(out.WriteStoredLine({"/d/", "two", ".txt"}), Ended);
  ClearBreak();
  out.Flush();
  EXPECT_EQ("/d/one.txt\n", text);
}

// The bytes a file holds.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Redirected output goes out in blocks of 64 KiB: lines that end a block,
// straddle its end or are longer than a whole block reach the file byte
// for byte, in order, however they were written.
TEST(OutputBlocksTest, LinesReachTheFileWholeAcrossBlocks) {
  // 2,000 numbered lines of 37 bytes: 74,000 bytes, the first block's
  // 65,536th byte in line 1,772.
  std::string numbered;
  for (int i = 0; i < 2000; ++i) {
    const std::string n = std::to_string(10000 + i);
    numbered += "/tmp/kbench/tree2/d26/e22/f" + n + ".txt\n";
  }
  const std::string long_line(100000, 'x');
  const std::string nearly_a_block(65534, 'n');
  const std::string non_ascii = "/d/caf\x82/\xC3\xA9\x01";
  struct Case {
    const char* name;
    std::function<void(Output*)> write;
    std::string expected;
  } cases[] = {
      {"numbered stored lines",
       [](Output* out) {
         for (int i = 0; i < 2000; ++i)
           out->WriteStoredLine(
               {"/tmp/kbench/tree2/d26/e22/", "f" + std::to_string(10000 + i), ".txt"});
       },
       numbered},
      {"a stored line longer than a block, between short ones",
       [&](Output* out) {
         out->WriteStoredLine({"/a/", "b", ""});
         out->WriteStoredLine({"/", long_line, ".c"});
         out->WriteStoredLine({"/a/", "c", ".h"});
       },
       "/a/b\n/" + long_line + ".c\n/a/c.h\n"},
      {"a long line after a block filled but for one byte",
       [&](Output* out) {
         out->WriteStoredLine(nearly_a_block);
         out->WriteLine(long_line);
         out->WriteStoredLine({"/", "z"});
       },
       nearly_a_block + "\n" + long_line + "\n/z\n"},
      {"shown lines, stored lines and a line end mixed",
       [&](Output* out) {
         out->WriteStoredLine(non_ascii);
         out->WriteLine("Unable to read directory /d/caf\x82");
         out->WriteStoredLine({non_ascii, "/", "x"});
         out->EndLine();
         out->WriteFinalLine("end");
       },
       non_ascii + "\n" + "Unable to read directory /d/caf\xC3\xA9\n" + non_ascii +
           "/x\nend\n"},
  };
  for (const Case& c : cases) {
    ScopedTempDir dir;
    const std::string path = dir.Path("out");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_LE(0, fd);
    {
      Output out(fd, false, Charset::kUtf8);
      c.write(&out);
      out.Flush();
    }
    close(fd);
    const std::string bytes = FileBytes(path);
    EXPECT_EQ(c.expected.size(), bytes.size()) << c.name;
    EXPECT_TRUE(c.expected == bytes) << c.name;
  }
}

// The console gets each line as it is written; redirected output only
// once its block fills or is flushed.
TEST(OutputBlocksTest, ConsoleLinesGoOutAtOnce) {
  for (bool console : {true, false}) {
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    ASSERT_EQ(0, fcntl(fds[0], F_SETFL, O_NONBLOCK));
    char got[64];
    {
      Output out(fds[1], console, Charset::kBytes);
      out.WriteStoredLine({"/d/", "a", ".txt"});
      const ssize_t n = read(fds[0], got, sizeof got);
      if (console) {
        EXPECT_EQ("/d/a.txt\n", std::string(got, size_t(std::max<ssize_t>(n, 0))));
      } else {
        EXPECT_EQ(-1, n);
      }
      out.WriteLine("b");
      out.Flush();
    }
    const ssize_t n = read(fds[0], got, sizeof got);
    EXPECT_EQ(console ? "b\n" : "/d/a.txt\nb\n",
              std::string(got, size_t(std::max<ssize_t>(n, 0))))
        << console;
    close(fds[0]);
    close(fds[1]);
  }
}

// A write that fails (a full disk) ends the run with its own reason, at
// the line that fills a block as at a flush; lines written while ending
// are dropped without a second end.
TEST(OutputBlocksTest, FailedWriteEndsTheRun) {
  const int fd = open("/dev/full", O_WRONLY);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  for (bool fill_a_block : {true, false}) {
    Output out(fd, false, Charset::kBytes);
    out.SetEndHandler([](RunEnd why) { throw Ended(why); });
    int lines = 0;
    try {
      if (fill_a_block) {
        while (lines < 100000) {
          out.WriteStoredLine({"/tmp/", "name", ".txt"});
          ++lines;
        }
      } else {
        out.WriteStoredLine({"/tmp/", "name", ".txt"});
        out.Flush();
      }
      FAIL() << "the write succeeded";
    } catch (const Ended& e) {
      EXPECT_EQ(RunEnd::kWriteFailed, e.why);
    }
    // 4,681 lines of 14 bytes hold 65,534 bytes; the next one fills the
    // block, and its write fails.
    if (fill_a_block) {
      EXPECT_EQ(4681, lines);
    }
    out.WriteFinalLine("not written");
  }
  close(fd);
}

// Error lines held for a standard error that is no terminal reach it just
// before the next block of the output, so that the two streams written to
// one place come in the order of error lines written at once; a block's
// worth of them goes out without waiting, and an early end lets them out
// before it ends the run.
TEST(OutputTest, HeldErrorLinesComeOutBeforeTheNextBlock) {
  const auto write = [](Output* out) {
    out->WriteLine("a");
    out->ErrorLine("first");
    out->MessageLine("second");
    out->WriteLine("b");
  };
  std::string at_once;
  {
    Output out(&at_once, false, Charset::kBytes);
    out.SendMessagesToStandardError(Charset::kBytes, &at_once);
    write(&out);
    out.Flush();
    out.ErrorLine("last");
  }
  ASSERT_EQ("first\nsecond\na\nb\nlast\n", at_once);

  std::string both;
  std::string listed;
  std::string errors;
  {
    Output shared(&both, false, Charset::kBytes);
    shared.SendMessagesToStandardError(Charset::kBytes, &both);
    shared.HoldErrorLines();
    Output apart(&listed, false, Charset::kBytes);
    apart.SendMessagesToStandardError(Charset::kBytes, &errors);
    apart.HoldErrorLines();
    write(&shared);
    write(&apart);
    EXPECT_EQ("", both);
    EXPECT_EQ("", errors);
    shared.Flush();
    apart.Flush();
    EXPECT_EQ("first\nsecond\n", errors);
    EXPECT_EQ("a\nb\n", listed);
    shared.ErrorLine("last");
    EXPECT_EQ("first\nsecond\na\nb\n", both);
  }
  EXPECT_EQ(at_once, both);

  std::string many;
  Output full(&many, false, Charset::kBytes);
  full.SendMessagesToStandardError(Charset::kBytes, &many);
  full.HoldErrorLines();
  const std::string line(99, 'm');
  for (size_t i = 0; i * 100 < kOutputBlockSize; ++i) full.ErrorLine(line);
  EXPECT_EQ(((kOutputBlockSize + 99) / 100) * 100, many.size());

  std::string ended;
  Output out(&ended, false, Charset::kBytes);
  out.SendMessagesToStandardError(Charset::kBytes, &ended);
  out.HoldErrorLines();
  out.SetEndHandler([](RunEnd why) { throw Ended(why); });
  out.ErrorLine("before the break");
  RequestBreak();
  EXPECT_THROW(out.WriteLine("after"), Ended);
  ClearBreak();
  EXPECT_EQ("before the break\n", ended);
}

TEST(OutputTest, CharsetChoice) {
  EXPECT_EQ(Charset::kUtf8, ChooseCharset(true, true));
  EXPECT_EQ(Charset::kUtf8, ChooseCharset(false, true));
  EXPECT_EQ(Charset::kSafeBytes, ChooseCharset(true, false));
  EXPECT_EQ(Charset::kBytes, ChooseCharset(false, false));
}

}  // namespace
}  // namespace kestra
