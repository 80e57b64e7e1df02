#include "editor/edit_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/terminal/key_codes.h"
#include "library/terminal/terminal.h"
#include "testing/chars.h"

namespace kestra {
namespace {

const std::string k200(200, 'a');
constexpr uint8_t kShift = kShiftLeft;
constexpr uint8_t kCtrl = kShiftCtrl;
constexpr char kDelimiters[] = " ,.;";

struct Key {
  uint16_t code;
  uint8_t shift = 0;
};

// What the last key of a case reported.
struct Change {
  bool handled, textChanged, edited, typed, pasted, modeChanged;
};
constexpr Change kMoved{true, false, false, false, false, false};
constexpr Change kTextEdit{true, true, true, false, false, false};
constexpr Change kTyped{true, true, true, true, false, false};

struct Case {
  const char* name;
  std::string text;
  int column;  // where the cursor starts
  bool overstrike;
  std::string buffer;  // the paste buffer before the keys
  std::vector<Key> keys;
  std::string wantText;
  int wantColumn;
  bool wantMarking;
  std::string wantBuffer;
  Change wantChange;  // of the last key
};

TEST(EditLineTest, Keys) {
  const std::vector<Case> cases = {
      {"overstrike replaces", "abc", 1, true, "", {{'X'}}, "Xbc", 2, false, "", kTyped},
      {"insert inserts", "abc", 2, false, "", {{'X'}}, "aXbc", 3, false, "", kTyped},
      {"insert on a full text drops the last character", k200, 1, false, "", {{'X'}},
       "X" + k200.substr(0, 199), 2, false, "", kTyped},
      {"beyond 200 nothing is typed, but it is an edit", k200.substr(0, 199) + "X", 201,
       true, "", {{'Y'}}, k200.substr(0, 199) + "X", 201, false, "",
       {true, false, true, true, false, false}},
      // A description longer than 200 characters (read whole from a file
      // another program wrote) never loses a character to typing or pasting.
      {"insert into a text over 200 keeps it whole", k200 + "bc", 5, false, "", {{'X'}},
       k200 + "bc", 5, false, "", {true, false, true, true, false, false}},
      {"overstrike beyond 200 in a longer text replaces", k200 + "bc", 202, true, "",
       {{'X'}}, k200 + "bX", 203, false, "", kTyped},
      {"overstrike after the end of a longer text does nothing", k200 + "bc", 203, true,
       "", {{'X'}}, k200 + "bc", 203, false, "", {true, false, true, true, false, false}},
      {"paste into a text over 200 keeps it whole", k200 + "b", 1, false, "xy",
       {{kKeyIns, kShift}}, k200 + "b", 1, false, "xy", {true, false, false, false, false, false}},
      {"End goes after the last character of a longer text", k200 + "bc", 1, true, "",
       {{kKeyEnd}}, k200 + "bc", 203, false, "", kMoved},
      {"End on exactly 200 stays on the last", k200, 1, true, "", {{kKeyEnd}}, k200, 200,
       false, "", kMoved},
      {"a paste that overfills a shorter text is cut at 200", k200.substr(0, 199), 1,
       false, "xy", {{kKeyIns, kShift}}, "xy" + k200.substr(0, 198), 1, false, "xy",
       {true, true, true, false, true, false}},
      {"overstrike after the end appends", "abc", 4, true, "", {{'d'}}, "abcd", 5, false,
       "", kTyped},
      {"a code page 437 byte is its character", "", 1, true, "", {{0x9C}}, "£", 2,
       false, "", kTyped},
      {"Left stops at 1", "abc", 1, true, "", {{kKeyLeft}}, "abc", 1, false, "", kMoved},
      {"Right stops after the end", "ab", 3, true, "", {{kKeyRight}}, "ab", 3, false, "",
       kMoved},
      {"End on a full text stops at 200", k200, 1, true, "", {{kKeyEnd}}, k200, 200, false,
       "", kMoved},
      {"Home", "abc", 3, true, "", {{kKeyHome}}, "abc", 1, false, "", kMoved},
      {"Ctrl-Right to the next word", "abc, def", 1, true, "", {{kKeyCtrlRight}},
       "abc, def", 6, false, "", kMoved},
      {"Ctrl-Right from the last word goes past the end", "abc, def", 6, true, "",
       {{kKeyCtrlRight}}, "abc, def", 9, false, "", kMoved},
      {"Ctrl-Left to the word start", "abc, def", 8, true, "", {{kKeyCtrlLeft}},
       "abc, def", 6, false, "", kMoved},
      {"Ctrl-Left over delimiters to the previous word", "abc, def", 6, true, "",
       {{kKeyCtrlLeft}}, "abc, def", 1, false, "", kMoved},
      {"Backspace at 1 is still an edit", "abc", 1, true, "", {{kKeyBackspace}}, "abc", 1,
       false, "", kTextEdit},
      {"Backspace", "abc", 3, true, "", {{kKeyBackspace}}, "ac", 2, false, "", kTextEdit},
      {"Del", "abc", 2, true, "", {{kKeyDel}}, "ac", 2, false, "", kTextEdit},
      {"Ctrl-Home removes up to and with the cursor", "abcdefgh", 5, true, "",
       {{kKeyCtrlHome}}, "fgh", 1, false, "", kTextEdit},
      {"Ctrl-End removes from the cursor", "abcdefgh", 5, true, "", {{kKeyCtrlEnd}},
       "abcd", 5, false, "", kTextEdit},
      {"Shift-Right marks", "abcdef", 2, true, "",
       {{kKeyRight, kShift}, {kKeyRight, kShift}, {kKeyRight, kShift}}, "abcdef", 5, true,
       "", kMoved},
      {"Shift-Del cuts the mark into the buffer", "abcdef", 2, true, "",
       {{kKeyRight, kShift}, {kKeyRight, kShift}, {kKeyRight, kShift}, {kKeyDel, kShift}},
       "aef", 2, false, "bcd", kTextEdit},
      {"Ctrl-Del removes the mark, the buffer stays", "abcdef", 1, true, "keep",
       {{kKeyRight, kShift}, {kKeyRight, kShift}, {kKeyDel, kCtrl}}, "cdef", 1, false,
       "keep", kTextEdit},
      {"Ctrl-Ins copies the mark and is an edit", "abcdef", 1, true, "",
       {{kKeyRight, kShift}, {kKeyRight, kShift}, {kKeyIns, kCtrl}}, "abcdef", 3, true,
       "ab", {true, false, true, false, false, false}},
      {"Shift-Ins pastes at the cursor", "abcdef", 3, true, "XY", {{kKeyIns, kShift}},
       "abXYcdef", 3, false, "XY", {true, true, true, false, true, false}},
      {"Shift-Ins cuts the result to 200", k200, 3, true, "XY", {{kKeyIns, kShift}},
       "aaXY" + k200.substr(0, 196), 3, false, "XY",
       {true, true, true, false, true, false}},
      {"Shift-Ins with an empty buffer does nothing", "abc", 2, true, "",
       {{kKeyIns, kShift}}, "abc", 2, false, "", {true, false, false, false, false, false}},
      {"Ins switches the mode", "abc", 1, true, "", {{kKeyIns}, {'X'}}, "Xabc", 2, false, "",
       kTyped},
      {"an unmarked movement ends the mark", "abcdef", 1, true, "",
       {{kKeyRight, kShift}, {kKeyLeft}}, "abcdef", 1, false, "", kMoved},
      {"a key that is no editing key", "abc", 2, true, "", {{kKeyF2}}, "abc", 2, false, "",
       {false, false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditLine line;
    line.editText = Chars(c.text);
    line.cursorColumn = c.column;
    line.overstrikeMode = c.overstrike;
    std::u32string buffer = Chars(c.buffer);
    LineChange last;
    for (const Key& k : c.keys) {
      if (!line.marking) line.markAnchor = line.cursorColumn;
      last = line.Command(k.code, k.shift, kDelimiters, &buffer);
    }
    EXPECT_EQ(line.editText, Chars(c.wantText));
    EXPECT_EQ(line.cursorColumn, c.wantColumn);
    EXPECT_EQ(line.marking, c.wantMarking);
    EXPECT_EQ(buffer, Chars(c.wantBuffer));
    EXPECT_EQ(last.handled, c.wantChange.handled);
    EXPECT_EQ(last.textChanged, c.wantChange.textChanged);
    EXPECT_EQ(last.edited, c.wantChange.edited);
    EXPECT_EQ(last.typed, c.wantChange.typed);
    EXPECT_EQ(last.pasted, c.wantChange.pasted);
    EXPECT_EQ(last.modeChanged, c.wantChange.modeChanged);
  }
}

TEST(EditLineTest, InsSwitchesTheModeBothWays) {
  EditLine line;
  std::u32string buffer;
  EXPECT_TRUE(line.Command(kKeyIns, 0, kDelimiters, &buffer).modeChanged);
  EXPECT_FALSE(line.overstrikeMode);
  line.Command(kKeyIns, 0, kDelimiters, &buffer);
  EXPECT_TRUE(line.overstrikeMode);
}

TEST(EditLineTest, MarkedTextIsClippedToTheText) {
  struct MarkCase {
    int anchor, column;
    std::string want;
  };
  for (const MarkCase& m : {MarkCase{2, 5, "bcd"}, MarkCase{5, 2, "bcd"},
                            MarkCase{3, 3, ""}, MarkCase{4, 30, "def"},
                            MarkCase{0, 2, "a"}, MarkCase{30, 40, ""}}) {
    EditLine line;
    line.editText = Chars("abcdef");
    line.markAnchor = m.anchor;
    line.cursorColumn = m.column;
    EXPECT_EQ(line.MarkedText(), Chars(m.want)) << m.anchor << "-" << m.column;
  }
}

TEST(EditLineTest, ResetKeepsTheMode) {
  EditLine line;
  line.editText = Chars("abc");
  line.cursorColumn = 3;
  line.marking = true;
  line.overstrikeMode = false;
  line.Reset(U"new");
  EXPECT_EQ(line.editText, Chars("new"));
  EXPECT_EQ(line.cursorColumn, 1);
  EXPECT_FALSE(line.marking);
  EXPECT_FALSE(line.overstrikeMode);
}

TEST(EditLineTest, WordsEndAtTheGivenDelimiters) {
  EditLine line;
  line.editText = Chars("ab;cd ef");
  EXPECT_EQ(line.NextWordStart(1, " ;"), 4);
  EXPECT_EQ(line.NextWordStart(1, " "), 7);
  EXPECT_EQ(line.PreviousWordStart(7, " ;"), 4);
  EXPECT_EQ(line.PreviousWordStart(7, " "), 1);
}

}  // namespace
}  // namespace kestra
