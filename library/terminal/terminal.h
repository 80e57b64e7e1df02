// The terminal as the programs see it: a text screen of cells addressed by
// 1-based column and row, sixteen colours, a cursor with a shape, the
// keyboard as 16-bit DOS key codes (scan code * 256 + character), and the
// mouse as motion counters and button release counts.
#ifndef KESTRA_LIBRARY_TERMINAL_TERMINAL_H_
#define KESTRA_LIBRARY_TERMINAL_TERMINAL_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace kestra {

/// Keyboard shift state bits, as the BIOS keeps them.
enum : uint8_t {
  kShiftRight = 0x01,
  kShiftLeft = 0x02,
  kShiftCtrl = 0x04,
  kShiftAlt = 0x08,
};

/// The cursor shape that hides the cursor.
constexpr uint16_t kHiddenCursor = 0x2000;

/// The screen, keyboard and mouse driver. Output may be buffered until
/// Flush or the next wait for input.
class Terminal {
 public:
  virtual ~Terminal() = default;

  /// Number of text columns.
  virtual int Columns() const = 0;
  /// Number of text rows.
  virtual int Rows() const = 0;

  /// Moves the cursor to column, row (1-based); a place outside the
  /// screen is ignored.
  virtual void GoTo(int column, int row) = 0;
  /// The cursor's column (1-based).
  virtual int CursorColumn() const = 0;
  /// The cursor's row (1-based).
  virtual int CursorRow() const = 0;

  /// Sets the foreground colour (0-15; higher bits ignored).
  virtual void SetForeground(int colour) = 0;
  /// Sets the background colour (only the low three bits count).
  virtual void SetBackground(int colour) = 0;
  /// The current text attribute: background * 16 + foreground.
  virtual int TextAttr() const = 0;
  /// Sets the text attribute as TextAttr gives it.
  virtual void SetTextAttr(int attr) = 0;

  /// Writes code page 437 bytes at the cursor in the current colours and
  /// moves the cursor on; a row that fills up goes on at the start of the
  /// next; nothing is written past the last cell of the screen.
  virtual void Write(std::string_view cp437) = 0;
  /// Writes characters at the cursor as the terminal shows them (see
  /// DisplayChar): a wide character takes two cells, a combining mark
  /// joins the character before it. A wide character that would not fit
  /// in the row's last cell shows as a blank there. Otherwise as Write.
  virtual void WriteText(std::u32string_view text) = 0;
  /// Clears from the cursor to the end of its row in the current colours.
  virtual void ClearToEndOfRow() = 0;
  /// Clears the screen in the current colours; the cursor goes to 1, 1.
  virtual void ClearScreen() = 0;

  /// Sets the cursor shape (start line * 256 + end line; bit 5 of the
  /// start line hides the cursor).
  virtual void SetCursorShape(uint16_t shape) = 0;
  /// The cursor shape last set, or the shape found at start.
  virtual uint16_t CursorShape() const = 0;

  /// Makes everything written so far visible.
  virtual void Flush() = 0;

  /// Tells whether a key is waiting, without waiting.
  virtual bool KeyWaiting() = 0;
  /// Waits for a key and gives its code.
  virtual uint16_t ReadKey() = 0;
  /// The shift state of the key last read (kShift... bits).
  virtual uint8_t ShiftState() const = 0;
  /// The character of the key last read when it was kKeyTypedChar (a
  /// typed character that code page 437 lacks); 0 otherwise.
  virtual char32_t TypedChar() const { return 0; }
  /// Returns at once when a key is waiting; otherwise waits until new
  /// input arrives (a key, mouse motion, a button release or a resize).
  /// Callers look at the mouse counters before they wait.
  virtual void WaitForInput() = 0;
  /// Tells whether the size changed since the last call (and forgets it).
  virtual bool TakeResize() = 0;

  /// Turns mouse reporting on (when on is set) or off, clearing the
  /// counters; tells whether the terminal reports the mouse.
  virtual bool ResetMouse(bool on) = 0;
  /// Motion since the last call, in mickeys (8 per character cell);
  /// positive is right and down. The counters are cleared.
  virtual void ReadMouseMotion(int* horizontal, int* vertical) = 0;
  /// Releases of button (0 left, 1 right) since the last call for it.
  virtual int ReadButtonReleases(int button) = 0;

  /// Tells whether the input has ended for good (the terminal hung up);
  /// every key read is then ESC.
  virtual bool InputEnded() const { return false; }

  /// Hands the terminal back for a child program: its own modes, the
  /// normal screen, its cursor, mouse reporting off. The normal screen is
  /// cleared and line (when not empty) written with a line end on its top
  /// row.
  virtual void Suspend(std::string_view line) { (void)line; }
  /// Takes the terminal over again after Suspend; the screen's contents
  /// are to be drawn anew, and the mouse reset when it is used.
  virtual void Resume() {}
};

}  // namespace kestra

#endif  // KESTRA_LIBRARY_TERMINAL_TERMINAL_H_
