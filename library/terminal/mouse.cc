/*
 * Mouse passes reset, motion and button-release reads straight to its Terminal. TranslateMouse
 * turns one poll of those into a single key code: motion past a threshold becomes an arrow key,
 * otherwise a released button becomes Enter or ESC. ReadMouseSettings sets the two thresholds and
 * useMouse from the settings section "mouse", keeping the field defaults for entries that are
 * absent.
 */
#include "library/terminal/mouse.h"

#include "library/settings/settings.h"
#include "library/terminal/key_codes.h"
#include "library/terminal/terminal.h"

namespace kestra {

void Mouse::ReadMouseSettings(const SettingsStore& settings) {
  vMickeysPerKey = settings.GetNumber("mouse", "vmickeysperkeypress", 2);
  hMickeysPerKey = settings.GetNumber("mouse", "hmickeysperkeypress", 2);
  useMouse = settings.GetChar("mouse", "usemouse", 'y') == 'y';
}

void Mouse::MouseReset() { mousePresent = terminal_->ResetMouse(true); }

void Mouse::MouseOff() {
  terminal_->ResetMouse(false);
  mousePresent = false;
}

int Mouse::ReadButtonReleases(int button) {
  return terminal_->ReadButtonReleases(button);
}

void Mouse::ReadMouseMotion(int* horizontal, int* vertical) {
  terminal_->ReadMouseMotion(horizontal, vertical);
}

// Motion must exceed its threshold strictly: with vMickeysPerKey 2, v=3 gives Down and v=2 gives
// nothing. Vertical motion is tested before horizontal. An early return also skips the button
// reads for that poll.
uint16_t Mouse::TranslateMouse() {
  int h = 0;
  int v = 0;
  ReadMouseMotion(&h, &v);
  if (v > vMickeysPerKey) return kKeyDown;
  if (v < -vMickeysPerKey) return kKeyUp;
  if (h > hMickeysPerKey) return kKeyRight;
  if (h < -hMickeysPerKey) return kKeyLeft;
  uint16_t key = kKeyNone;
  if (ReadButtonReleases(0) > 0) key = kKeyEnter;
  // The right button is read after the left one, so when both were released its ESC replaces
  // Enter.
  if (ReadButtonReleases(1) > 0) key = kKeyEsc;
  return key;
}

}  // namespace kestra
