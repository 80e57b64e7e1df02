#include "testing/memory_terminal.h"

#include <algorithm>

#include "library/platform/cp437.h"
#include "library/terminal/key_codes.h"
#include "library/text/cell_text.h"

namespace kestra {

MemoryTerminal::MemoryTerminal(int columns, int rows)
    : columns_(std::max(columns, 1)), rows_(std::max(rows, 1)),
      cells_(size_t(columns_) * size_t(rows_)) {}

void MemoryTerminal::PushKey(uint16_t code, uint8_t shift) {
  script_.push_back({Kind::kKey, code, shift});
}

void MemoryTerminal::PushChar(char32_t c) {
  const int byte = UnicodeToCp437(c);
  if (byte >= kFirstPrintable && byte <= 0xFF)
    script_.push_back({Kind::kKey, byte, 0, c});
  else
    script_.push_back({Kind::kKey, kKeyTypedChar, 0, c});
}

void MemoryTerminal::PushMotion(int horizontal, int vertical) {
  script_.push_back({Kind::kMotion, horizontal, vertical});
}

void MemoryTerminal::PushRelease(int button) {
  script_.push_back({Kind::kRelease, button, 0});
}

void MemoryTerminal::PushSnapshot() { script_.push_back({Kind::kSnapshot, 0, 0}); }

MemoryTerminal::Snapshot MemoryTerminal::TakeSnapshot() const {
  Snapshot s;
  s.columns = columns_;
  for (int r = 1; r <= rows_; ++r) s.rows.push_back(RowText(r));
  s.cells = cells_;
  s.cursorColumn = column_;
  s.cursorRow = row_;
  s.cursorShape = shape_;
  return s;
}

void MemoryTerminal::PushResize(int columns, int rows) {
  script_.push_back({Kind::kResize, columns, rows});
}

std::string MemoryTerminal::RowText(int row) const {
  std::string text;
  if (row < 1 || row > rows_) return text;
  for (int c = 1; c <= columns_; ++c) text += At(c, row).ch;
  return text;
}

std::string MemoryTerminal::RowUtf8(int row) const {
  std::string text;
  if (row < 1 || row > rows_) return text;
  for (int c = 1; c <= columns_; ++c)
    for (char32_t ch : At(c, row).shown) AppendUtf8(ch, &text);
  return text;
}

std::string MemoryTerminal::Snapshot::RowUtf8(int row) const {
  std::string text;
  if (row < 1 || columns <= 0 || size_t(row) * size_t(columns) > cells.size()) return text;
  for (int c = 1; c <= columns; ++c)
    for (char32_t ch : At(c, row).shown) AppendUtf8(ch, &text);
  return text;
}

const MemoryTerminal::Cell& MemoryTerminal::At(int column, int row) const {
  column = std::clamp(column, 1, columns_);
  row = std::clamp(row, 1, rows_);
  return cells_[size_t(row - 1) * size_t(columns_) + size_t(column - 1)];
}

void MemoryTerminal::GoTo(int column, int row) {
  if (column < 1 || column > columns_ || row < 1 || row > rows_) return;
  column_ = column;
  row_ = row;
}

void MemoryTerminal::SetForeground(int colour) { fg_ = uint8_t(colour & 15); }

void MemoryTerminal::SetBackground(int colour) { bg_ = uint8_t(colour & 7); }

void MemoryTerminal::SetTextAttr(int attr) {
  fg_ = uint8_t(attr & 15);
  bg_ = uint8_t((attr >> 4) & 7);
}

MemoryTerminal::Cell& MemoryTerminal::CursorCell() {
  return cells_[size_t(row_ - 1) * size_t(columns_) + size_t(column_ - 1)];
}

bool MemoryTerminal::Advance() {
  if (++column_ > columns_) {
    if (row_ == rows_) {
      column_ = columns_;  // the last cell: stay, write nothing further
      return false;
    }
    column_ = 1;
    ++row_;
  }
  return true;
}

void MemoryTerminal::Write(std::string_view cp437) {
  for (char ch : cp437) {
    if (row_ > rows_) return;
    CursorCell() = Cell{ch, fg_, bg_, std::u32string(1, Cp437ToUnicode((unsigned char)ch))};
    rowsWritten_.insert(row_);
    if (!Advance()) return;
  }
}

void MemoryTerminal::WriteText(std::u32string_view text) {
  size_t i = 0;
  ScreenCell cell;
  while (row_ <= rows_ && NextScreenCell(text, &i, columns_ - column_ + 1, &cell)) {
    const std::u32string shown(cell.shown, size_t(cell.count));
    const int byte = UnicodeToCp437(shown[0]);
    const char ch = byte >= 0 && byte <= 0xFF ? char(byte) : '?';
    CursorCell() = Cell{ch, fg_, bg_, shown};
    rowsWritten_.insert(row_);
    if (!Advance()) return;
    if (cell.width == 2) {
      CursorCell() = Cell{' ', fg_, bg_, U""};
      if (!Advance()) return;
    }
  }
}

void MemoryTerminal::ClearToEndOfRow() {
  rowsWritten_.insert(row_);
  for (int c = column_; c <= columns_; ++c)
    cells_[size_t(row_ - 1) * size_t(columns_) + size_t(c - 1)] = Cell{' ', fg_, bg_};
}

void MemoryTerminal::ClearScreen() {
  std::fill(cells_.begin(), cells_.end(), Cell{' ', fg_, bg_});
  for (int r = 1; r <= rows_; ++r) rowsWritten_.insert(r);
  column_ = 1;
  row_ = 1;
}

void MemoryTerminal::Resize(int columns, int rows) {
  columns_ = std::max(columns, 1);
  rows_ = std::max(rows, 1);
  cells_.assign(size_t(columns_) * size_t(rows_), Cell{});
  column_ = std::min(column_, columns_);
  row_ = std::min(row_, rows_);
  resized_ = true;
}

bool MemoryTerminal::TakeOneNonKey() {
  if (script_.empty() || script_.front().kind == Kind::kKey) return false;
  const Event e = script_.front();
  script_.pop_front();
  switch (e.kind) {
    case Kind::kMotion:
      if (mouse_on_) {
        motion_h_ += e.a;
        motion_v_ += e.b;
      }
      break;
    case Kind::kRelease:
      if (mouse_on_ && (e.a == 0 || e.a == 1)) ++releases_[e.a];
      break;
    case Kind::kResize:
      Resize(e.a, e.b);
      break;
    case Kind::kSnapshot:
      snapshots.push_back(TakeSnapshot());
      break;
    case Kind::kKey:
      break;
  }
  return true;
}

bool MemoryTerminal::KeyWaiting() {
  while (!script_.empty() && script_.front().kind == Kind::kSnapshot) TakeOneNonKey();
  return !script_.empty() && script_.front().kind == Kind::kKey;
}

uint16_t MemoryTerminal::ReadKey() {
  while (TakeOneNonKey()) {
  }
  if (script_.empty()) throw ScriptExhausted();
  const Event e = script_.front();
  script_.pop_front();
  shift_ = uint8_t(e.b);
  typed_char_ = e.a == kKeyTypedChar ? e.character : 0;
  return uint16_t(e.a);
}

void MemoryTerminal::WaitForInput() {
  if (KeyWaiting()) return;
  if (!TakeOneNonKey()) throw ScriptExhausted();
}

bool MemoryTerminal::TakeResize() {
  const bool was = resized_;
  resized_ = false;
  return was;
}

void MemoryTerminal::Suspend(std::string_view line) {
  suspended_ = true;
  ++suspendCount;
  mouse_on_ = false;
  if (!line.empty()) {
    suspendedOutput.append(line.data(), line.size());
    suspendedOutput += '\n';
  }
}

void MemoryTerminal::Resume() { suspended_ = false; }

bool MemoryTerminal::ResetMouse(bool on) {
  mouse_on_ = on && mouseSupported;
  motion_h_ = motion_v_ = 0;
  releases_[0] = releases_[1] = 0;
  return mouse_on_;
}

void MemoryTerminal::ReadMouseMotion(int* horizontal, int* vertical) {
  *horizontal = motion_h_;
  *vertical = motion_v_;
  motion_h_ = motion_v_ = 0;
}

int MemoryTerminal::ReadButtonReleases(int button) {
  if (button != 0 && button != 1) return 0;
  const int n = releases_[button];
  releases_[button] = 0;
  return n;
}

}  // namespace kestra
