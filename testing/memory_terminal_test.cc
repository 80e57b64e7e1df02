#include "testing/memory_terminal.h"

#include <gtest/gtest.h>

namespace kestra {
namespace {

TEST(MemoryTerminalTest, WritesWrapAndStopAtTheLastCell) {
  MemoryTerminal t(10, 3);
  t.SetForeground(14);
  t.SetBackground(9);  // only the low three bits count
  t.GoTo(8, 1);
  t.Write("abcdef");
  EXPECT_EQ(t.RowText(1), "       abc");
  EXPECT_EQ(t.RowText(2), "def       ");
  EXPECT_EQ(t.At(9, 1).fg, 14);
  EXPECT_EQ(t.At(9, 1).bg, 1);
  t.GoTo(9, 3);
  t.Write("xyz");
  EXPECT_EQ(t.RowText(3), "        xy");
  t.GoTo(0, 1);   // outside: ignored
  t.GoTo(11, 2);  // outside: ignored
  EXPECT_EQ(t.CursorRow(), 3);
  t.GoTo(4, 2);
  t.ClearToEndOfRow();
  EXPECT_EQ(t.RowText(2), "def       ");
  EXPECT_EQ(t.At(4, 2).fg, 14);
  t.ClearScreen();
  EXPECT_EQ(t.RowText(1), std::string(10, ' '));
  EXPECT_EQ(t.CursorColumn(), 1);
}

TEST(MemoryTerminalTest, ScriptOrderAndExhaustion) {
  MemoryTerminal t;
  t.ResetMouse(true);
  t.PushMotion(4, -2);
  t.PushKey(0x4800, kShiftLeft);
  t.PushRelease(1);
  EXPECT_FALSE(t.KeyWaiting());
  t.WaitForInput();
  EXPECT_TRUE(t.KeyWaiting());
  int h, v;
  t.ReadMouseMotion(&h, &v);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(v, -2);
  EXPECT_EQ(t.ReadKey(), 0x4800);
  EXPECT_EQ(t.ShiftState(), kShiftLeft);
  t.WaitForInput();
  EXPECT_EQ(t.ReadButtonReleases(1), 1);
  EXPECT_EQ(t.ReadButtonReleases(1), 0);
  EXPECT_THROW(t.WaitForInput(), ScriptExhausted);
  EXPECT_THROW(t.ReadKey(), ScriptExhausted);
}

TEST(MemoryTerminalTest, ResizeIsReportedOnce) {
  MemoryTerminal t(80, 25);
  t.PushResize(100, 40);
  t.PushKey('a');
  EXPECT_EQ(t.ReadKey(), 'a');
  EXPECT_EQ(t.Columns(), 100);
  EXPECT_EQ(t.Rows(), 40);
  EXPECT_TRUE(t.TakeResize());
  EXPECT_FALSE(t.TakeResize());
}

// The rows written are counted for tests of what a step redrew: a write
// counts the rows it put characters in, not the row the cursor wraps to.
TEST(MemoryTerminalTest, CountsTheRowsWritten) {
  MemoryTerminal t(10, 4);
  EXPECT_TRUE(t.RowsWritten().empty());
  t.GoTo(5, 2);
  t.Write("abcdefg");  // fills row 2, goes on in row 3
  t.GoTo(8, 1);
  t.Write("xyz");  // the last cell of row 1: the cursor moves to row 2
  EXPECT_EQ(t.RowsWritten(), (std::set<int>{1, 2, 3}));
  t.ForgetRowWrites();
  t.GoTo(3, 4);
  t.ClearToEndOfRow();
  EXPECT_EQ(t.RowsWritten(), std::set<int>{4});
  t.ForgetRowWrites();
  t.ClearScreen();
  EXPECT_EQ(t.RowsWritten(), (std::set<int>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace kestra
