// The real terminal through ncursesw: code page 437 glyphs, sixteen
// colours, DECSCUSR cursor shapes, keys and mouse reports decoded from the
// bytes the terminal sends, and resizes.
#ifndef KESTRA_LIBRARY_TERMINAL_NCURSES_TERMINAL_H_
#define KESTRA_LIBRARY_TERMINAL_NCURSES_TERMINAL_H_

#include <deque>
#include <string>

#include "library/terminal/terminal.h"

namespace kestra {

struct DecodedInput;

/// Terminal over ncursesw on standard input and output.
class NcursesTerminal : public Terminal {
 public:
  NcursesTerminal() = default;
  ~NcursesTerminal() override;

  /// Takes the terminal over: raw mode, the alternate screen, colours.
  /// Returns false when it cannot (no terminal, unknown terminal type).
  bool Start();
  /// Gives the terminal back (the guard's restore runs as well).
  void End();

  int Columns() const override { return columns_; }
  int Rows() const override { return rows_; }
  void GoTo(int column, int row) override;
  int CursorColumn() const override { return column_; }
  int CursorRow() const override { return row_; }
  void SetForeground(int colour) override { fg_ = colour & 15; }
  void SetBackground(int colour) override { bg_ = colour & 7; }
  int TextAttr() const override { return bg_ * 16 + fg_; }
  void SetTextAttr(int attr) override {
    fg_ = attr & 15;
    bg_ = (attr >> 4) & 7;
  }
  void Write(std::string_view cp437) override;
  void WriteText(std::u32string_view text) override;
  void ClearToEndOfRow() override;
  void ClearScreen() override;
  void SetCursorShape(uint16_t shape) override;
  uint16_t CursorShape() const override { return shape_; }
  void Flush() override;
  bool KeyWaiting() override;
  uint16_t ReadKey() override;
  uint8_t ShiftState() const override { return shift_; }
  char32_t TypedChar() const override { return typed_char_; }
  void WaitForInput() override;
  bool TakeResize() override;
  bool ResetMouse(bool on) override;
  void ReadMouseMotion(int* horizontal, int* vertical) override;
  int ReadButtonReleases(int button) override;
  bool InputEnded() const override { return hung_up_; }
  void Suspend(std::string_view line) override;
  void Resume() override;

 private:
  struct Key {
    uint16_t code;
    uint8_t shift;
    char32_t character;
  };
  void PutCell(int column, int row, unsigned char ch);
  // Puts the characters of one cell (a character and the marks joined to
  // it, ended by 0) at column, row.
  void PutChars(int column, int row, const wchar_t* chars);
  // Moves the cursor one cell on; false once nothing more can be written.
  bool Advance();
  short PairFor(int fg, int bg);
  // Reads what standard input holds (waiting up to timeout_ms for the
  // first byte; -1 waits without end) and decodes it.
  void ReadInput(int timeout_ms);
  void Decode();
  // Reads the bytes waiting; false when the input has ended.
  bool ReadBytes();
  void Take(const DecodedInput& in);
  void CheckResize();
  void WriteRaw(const std::string& bytes);

  bool started_ = false;
  int columns_ = 80;
  int rows_ = 25;
  int column_ = 1;
  int row_ = 1;
  int fg_ = 7;
  int bg_ = 0;
  bool sixteen_colours_ = false;
  uint16_t shape_ = 0x0607;
  std::string pending_shape_;
  uint8_t shift_ = 0;
  char32_t typed_char_ = 0;
  std::string input_;
  std::deque<Key> keys_;
  bool mouse_on_ = false;
  bool have_position_ = false;
  int mouse_column_ = 0;
  int mouse_row_ = 0;
  int motion_h_ = 0;
  int motion_v_ = 0;
  int releases_[2] = {0, 0};
  bool resized_ = false;
  bool hung_up_ = false;
};

}  // namespace kestra

#endif  // KESTRA_LIBRARY_TERMINAL_NCURSES_TERMINAL_H_
