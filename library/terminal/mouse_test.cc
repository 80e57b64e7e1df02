/*
 * Each test case pushes motion and button releases into a MemoryTerminal and checks the key that
 * TranslateMouse makes of them. The second test reads mixed-case settings text and uses a terminal
 * that reports no mouse support.
 */
#include "library/terminal/mouse.h"

#include <gtest/gtest.h>

#include "library/settings/settings.h"
#include "testing/memory_terminal.h"

namespace kestra {
namespace {

TEST(MouseTest, MotionAndButtonsBecomeKeys) {
  MemoryTerminal term;
  Mouse mouse(&term);
  mouse.MouseReset();
  ASSERT_TRUE(mouse.mousePresent);
  struct Step {
    int h, v, button;  // button -1: none
    uint16_t key;
  };
  // With both thresholds at 2: v=2 is not beyond 2, so no key. {9,-9} gives Up because vertical is
  // tested first. {-3,1} keeps v within range, so h=-3 gives Left.
  const Step steps[] = {
      {0, 3, -1, 0x5000}, {0, 2, -1, 0},        {0, -3, -1, 0x4800},
      {9, -9, -1, 0x4800}, {3, 0, -1, 0x4D00},  {-3, 1, -1, 0x4B00},
      {0, 0, 0, 0x1C0D},  {0, 0, 1, 0x011B},
  };
  for (const Step& s : steps) {
    term.PushMotion(s.h, s.v);
    if (s.button >= 0) term.PushRelease(s.button);
    term.TakeNonKeyEvents();
    EXPECT_EQ(mouse.TranslateMouse(), s.key) << s.h << "," << s.v;
    mouse.ReadButtonReleases(0);
    mouse.ReadButtonReleases(1);
  }
  // Both buttons: the right one wins.
  term.PushRelease(0);
  term.PushRelease(1);
  term.TakeNonKeyEvents();
  EXPECT_EQ(mouse.TranslateMouse(), 0x011B);
}

TEST(MouseTest, SettingsAndAbsentMouse) {
  MemoryTerminal term;
  term.mouseSupported = false;
  Mouse mouse(&term);
  SettingsStore s;
  // The section and keys are written in mixed case here, yet the expectations below show they are
  // matched. HMickeysPerKeypress is absent, so it keeps 2. "no" is not 'y', so useMouse becomes
  // false.
  s.ReadText("[Mouse]\nVMickeysPerKeypress=0\nUseMouse=no\n", "KESTRA.INI", nullptr);
  mouse.ReadMouseSettings(s);
  EXPECT_EQ(mouse.vMickeysPerKey, 0);
  EXPECT_EQ(mouse.hMickeysPerKey, 2);
  EXPECT_FALSE(mouse.useMouse);
  // With mouseSupported false, ResetMouse reports no mouse, so mousePresent stays false.
  mouse.MouseReset();
  EXPECT_FALSE(mouse.mousePresent);
}

}  // namespace
}  // namespace kestra
