// What the editor's screen looks like apart from the list: its size, the
// ten colours, the cursor shapes, the viewer and editor commands, the
// status row, the bottom frame row with its indicators, centred messages
// that wait for a key or a click, the help screen, and reading one key.
#ifndef KESTRA_LIBRARY_SCREEN_H_
#define KESTRA_LIBRARY_SCREEN_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kestra {

class Environment;
class Mouse;
class SettingsStore;
class Terminal;

/// The ten configurable colours (0-15).
struct ScreenColours {
  int dirfg = 11;
  int statusfg = 1;
  int statusbg = 3;
  int selectfg = 1;
  int selectbg = 3;
  int highfg = 12;
  int normfg = 7;
  int normbg = 1;
  int warnfg = 14;
  int warnbg = 3;
};

/// The colours used when no setting names one, for colour or monochrome.
ScreenColours DefaultColours(bool mono);

/// The cursor shape for a percentage of the cell height: (7 - the nearest
/// whole number to p * 7 / 100, halves away from zero) * 256 + 7.
uint16_t CursorShapeFromPercent(int p);

/// The first banner line: name, version and copyright notice.
std::string BannerLine();
/// The credits line of the banner.
extern const char kCreditsLine[];

/// The characters of a text written in code page 437 (the program's own
/// texts), so that names decoded by their own rule can join them.
std::u32string Cp437Chars(std::string_view cp437);

/// The screen part. Holds the terminal and mouse it draws and reads with.
class Screen {
 public:
  Screen(Terminal* terminal, Mouse* mouse) : terminal_(terminal), mouse_(mouse) {}

  /// Start-up: frame title (a plain line: no 4DOS runs here), the cursor
  /// shape found, the screen size, the frame line.
  void InitScreen();
  /// Takes the terminal's size again (after a resize).
  void ReadScreenSize();
  /// Reads the colours from section "monodisplay" (mono) or "colordisplay".
  void ReadColourSettings(const SettingsStore& settings, bool mono);
  /// Reads the viewer and editor commands (defaults from $PAGER or less,
  /// $VISUAL, $EDITOR or vi; settings keep their case, and count only from
  /// files the user chose, see MayNameCommands) and the cursor shapes.
  void ReadViewerSettings(const SettingsStore& settings, const Environment& env);

  /// Reads one key as a key code; ESC, Enter and Backspace carry their
  /// scan codes however they were typed.
  uint16_t ReadKeyCode();
  /// Takes a change of the terminal's size: the size is read again, the
  /// screen drawn anew by redrawBehind, and then what waits on it by
  /// redrawWaiting (when given). Tells whether the size had changed.
  bool TakeResize(const std::function<void()>& redrawWaiting = nullptr);
  /// Waits for a key (consumed) or a mouse button release; after a resize
  /// redrawWaiting draws anew what waits.
  void WaitKeyOrClick(const std::function<void()>& redrawWaiting = nullptr);
  /// Centred message on the bottom row in the warning colours, a wait,
  /// then the bottom row redrawn.
  void ShowMessage(std::string_view text, bool buffer, bool edit);
  /// The same for a text of characters (a message that shows a name):
  /// centred by the cells it takes, cut by cells at the end of the row.
  void ShowMessage(std::u32string_view text, bool buffer, bool edit);
  /// The bottom frame row (when redraw) and its three indicators.
  void DrawBottomLine(bool redraw, bool buffer, bool edit, bool r);
  /// Clears the screen and draws the status row and the frame row.
  void DrawScreen(int line, int count, int column, int length);
  /// The overstrike or the insert cursor.
  void SetEditCursor(bool overstrike);
  /// The help screen; waits for a key or a click.
  void ShowHelp();
  /// Writes text on the bottom row in the status colours after blanks
  /// that centre a text of centre_length, and clears the rest of the row.
  void ShowStatusText(std::string_view text, int centre_length);
  /// The same for a text of characters, cut by cells at the end of the
  /// row; centre_length counts cells.
  void ShowStatusText(std::u32string_view text, int centre_length);
  /// Writes value right-aligned in width on the status row, ending at
  /// column + width - 1 (in the status colours); what would stand left
  /// of column 1 is left out.
  void WriteStatusFigure(int column, long value, int width);

  /// Column of the R indicator (68 on 80 columns), Edit (70) and Buf (76).
  int RColumn() const { return screenColumns - 12; }
  int EditColumn() const { return screenColumns - 10; }
  int BufColumn() const { return screenColumns - 4; }
  /// Columns of the status row's figures, which keep their distance from
  /// the right edge: the line (46 on 80 columns), the count (55), the
  /// cursor column (66) and the length (77).
  int LineColumn() const { return screenColumns - 34; }
  int CountColumn() const { return screenColumns - 25; }
  int ColColumn() const { return screenColumns - 14; }
  int LengthColumn() const { return screenColumns - 3; }

  /// Draws the whole screen anew after a resize, before what waits on it
  /// is drawn again; the program sets it (the list, for the editor).
  std::function<void()> redrawBehind;

  Terminal* terminal() const { return terminal_; }
  Mouse* mouse() const { return mouse_; }

  int screenColumns = 80;
  int screenRows = 25;
  int pageStep = 21;
  bool monoDisplay = false;
  uint16_t savedCursorShape = 0x0607;
  std::string frameTitle;
  std::string frameLine;
  ScreenColours colours;
  std::string viewerCommand;
  std::string editorCommand;
  uint16_t overCursorShape = 0x0007;
  uint16_t insCursorShape = 0x0607;

 private:
  // The help screen's text, with the cursor hidden.
  void DrawHelp();

  Terminal* terminal_;
  Mouse* mouse_;
};

}  // namespace kestra

#endif  // KESTRA_LIBRARY_SCREEN_H_
