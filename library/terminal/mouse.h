// The mouse as cursor keys: motion becomes the arrow keys, the left button
// Enter and the right button ESC. The pointer is never shown; only motion
// and button releases are read.
#ifndef KESTRA_LIBRARY_MOUSE_H_
#define KESTRA_LIBRARY_MOUSE_H_

#include <cstdint>

namespace kestra {

class SettingsStore;
class Terminal;

/// The mouse layer over a terminal's mouse reports.
class Mouse {
 public:
  explicit Mouse(Terminal* terminal) : terminal_(terminal) {}

  /// Reads VMickeysPerKeypress, HMickeysPerKeypress and UseMouse of
  /// section "mouse".
  void ReadMouseSettings(const SettingsStore& settings);
  /// Resets the mouse (turning reporting on) and sets mousePresent.
  void MouseReset();
  /// Turns mouse reporting off, for the end of the program.
  void MouseOff();
  /// Releases of button (0 left, 1 right) since the last call for it.
  int ReadButtonReleases(int button);
  /// Motion since the last call, in mickeys.
  void ReadMouseMotion(int* horizontal, int* vertical);
  /// One poll of the mouse as a key: Down, Up, Right or Left for motion
  /// beyond the thresholds (vertical first), else Enter for a left release
  /// and ESC for a right one (ESC winning); 0 when nothing happened.
  uint16_t TranslateMouse();

  bool mousePresent = false;  ///< the terminal reports the mouse
  bool useMouse = true;       ///< the settings allow the mouse
  int vMickeysPerKey = 2;     ///< vertical motion to exceed for one key
  int hMickeysPerKey = 2;     ///< horizontal motion to exceed for one key

 private:
  Terminal* terminal_;
};

}  // namespace kestra

#endif  // KESTRA_LIBRARY_MOUSE_H_
