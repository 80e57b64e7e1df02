// A terminal kept in memory for tests: a grid of cells with characters and
// colours, a cursor, and a scripted queue of keys and mouse events.
#ifndef KESTRA_TESTING_MEMORY_TERMINAL_H_
#define KESTRA_TESTING_MEMORY_TERMINAL_H_

#include <cstdint>
#include <deque>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "library/terminal/terminal.h"

namespace kestra {

/// Thrown when the program waits for input and the script has none left,
/// so that a test never hangs.
class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("the scripted input ran out") {}
};

/// Terminal in memory.
class MemoryTerminal : public Terminal {
 public:
  /// One screen cell.
  struct Cell {
    char ch = ' ';  ///< the CP437 byte shown ('?' for a character CP437 lacks)
    uint8_t fg = 7;
    uint8_t bg = 0;
    /// The characters shown: one, with the marks joined to it; empty in
    /// the second cell of a wide character.
    std::u32string shown = U" ";
  };

  MemoryTerminal(int columns = 80, int rows = 25);

  /// Queues a key with its shift state.
  void PushKey(uint16_t code, uint8_t shift = 0);
  /// Queues mouse motion in mickeys.
  void PushMotion(int horizontal, int vertical);
  /// Queues a release of button (0 left, 1 right).
  void PushRelease(int button);
  /// Queues a picture of the screen, taken when the program next looks
  /// for input at that point of the script.
  void PushSnapshot();
  /// A picture of the screen.
  struct Snapshot {
    int columns = 0;
    std::vector<std::string> rows;  ///< row texts, rows[0] is row 1
    std::vector<Cell> cells;        ///< row by row
    int cursorColumn = 1;
    int cursorRow = 1;
    uint16_t cursorShape = 0;
    /// The cell at column, row (1-based).
    const Cell& At(int column, int row) const {
      return cells[size_t(row - 1) * size_t(columns) + size_t(column - 1)];
    }
    /// The characters row (1-based) showed, as UTF-8 (as RowUtf8).
    std::string RowUtf8(int row) const;
  };
  /// The pictures taken, in order.
  std::vector<Snapshot> snapshots;
  /// A picture of the screen now.
  Snapshot TakeSnapshot() const;

  /// Queues a change of the screen size.
  void PushResize(int columns, int rows);
  /// Applies the mouse, resize and snapshot events at the head of the
  /// script, up to the first key.
  void TakeNonKeyEvents() {
    while (TakeOneNonKey()) {
    }
  }
  /// Number of queued events not yet taken.
  size_t Pending() const { return script_.size(); }

  /// The characters of row (1-based) as code page 437 bytes.
  std::string RowText(int row) const;
  /// The characters row (1-based) shows, as UTF-8: a wide character once,
  /// marks after their character.
  std::string RowUtf8(int row) const;
  /// Queues a typed character as the terminal's decoder gives it: its
  /// CP437 byte as the key when code page 437 has it, else kKeyTypedChar
  /// with the character.
  void PushChar(char32_t c);
  /// The cell at column, row (1-based).
  const Cell& At(int column, int row) const;
  /// The rows (1-based) written or cleared since the last ForgetRowWrites,
  /// so that tests can see which rows a step drew.
  std::set<int> RowsWritten() const { return rowsWritten_; }
  /// Starts a new count of the rows written.
  void ForgetRowWrites() { rowsWritten_.clear(); }
  /// Whether the mouse was turned on by the last ResetMouse.
  bool MouseOn() const { return mouse_on_; }

  int Columns() const override { return columns_; }
  int Rows() const override { return rows_; }
  void GoTo(int column, int row) override;
  int CursorColumn() const override { return column_; }
  int CursorRow() const override { return row_; }
  void SetForeground(int colour) override;
  void SetBackground(int colour) override;
  int TextAttr() const override { return bg_ * 16 + fg_; }
  void SetTextAttr(int attr) override;
  void Write(std::string_view cp437) override;
  void WriteText(std::u32string_view text) override;
  void ClearToEndOfRow() override;
  void ClearScreen() override;
  void SetCursorShape(uint16_t shape) override { shape_ = shape; }
  uint16_t CursorShape() const override { return shape_; }
  void Flush() override {}
  bool KeyWaiting() override;
  uint16_t ReadKey() override;
  uint8_t ShiftState() const override { return shift_; }
  char32_t TypedChar() const override { return typed_char_; }
  void WaitForInput() override;
  bool TakeResize() override;
  bool ResetMouse(bool on) override;
  void ReadMouseMotion(int* horizontal, int* vertical) override;
  int ReadButtonReleases(int button) override;

  /// Records the hand-over: the terminal is suspended until Resume, the
  /// mouse is off, and line goes to suspendedOutput.
  void Suspend(std::string_view line) override;
  void Resume() override;
  /// Whether the terminal is handed back now.
  bool Suspended() const { return suspended_; }
  /// How often the terminal was handed back.
  int suspendCount = 0;
  /// The lines written on the normal screen at Suspend.
  std::string suspendedOutput;

  /// The mouse is reported only when this is set (as a terminal without
  /// mouse reporting would not).
  bool mouseSupported = true;

 private:
  enum class Kind { kKey, kMotion, kRelease, kResize, kSnapshot };
  struct Event {
    Kind kind;
    int a = 0;
    int b = 0;
    char32_t character = 0;
  };
  // Takes the mouse and resize events at the head of the script into the
  // counters, stopping at the first key.
  bool TakeOneNonKey();
  void Resize(int columns, int rows);
  // The cell under the cursor.
  Cell& CursorCell();
  // Moves the cursor one cell on; false once nothing more can be written.
  bool Advance();

  int columns_;
  int rows_;
  std::vector<Cell> cells_;
  int column_ = 1;
  int row_ = 1;
  uint8_t fg_ = 7;
  uint8_t bg_ = 0;
  uint16_t shape_ = 0x0607;
  uint8_t shift_ = 0;
  char32_t typed_char_ = 0;
  bool mouse_on_ = false;
  bool suspended_ = false;
  bool resized_ = false;
  int motion_h_ = 0;
  int motion_v_ = 0;
  int releases_[2] = {0, 0};
  std::deque<Event> script_;
  std::set<int> rowsWritten_;
};

}  // namespace kestra

#endif  // KESTRA_TESTING_MEMORY_TERMINAL_H_
