#include "editor/edit_line.h"

#include <algorithm>

#include "library/platform/cp437.h"
#include "library/terminal/key_codes.h"
#include "library/terminal/terminal.h"

namespace kestra {
namespace {

// The character at 1-based position p; positions past the end read as a
// blank, so that word movement from beyond the end treats them as a gap.
char32_t CharAt(const std::u32string& text, int p) {
  return p >= 1 && p <= int(text.size()) ? text[size_t(p - 1)] : U' ';
}

// Removes the characters from position first up to, not including, last
// (both 1-based; clipped to the text).
void RemoveRange(std::u32string* text, int first, int last) {
  const int size = int(text->size());
  first = std::clamp(first, 1, size + 1);
  last = std::clamp(last, first, size + 1);
  text->erase(size_t(first - 1), size_t(last - first));
}

// Inserts piece before 1-based position column (at the end when column
// lies beyond it) and cuts the text to the longest description, as a full
// line drops its last characters. A text already longer than that (written
// by another program) takes nothing, since the cut would lose its tail;
// false then says nothing changed.
bool InsertAt(std::u32string* text, int column, const std::u32string& piece) {
  if (text->size() > size_t(kMaxDescLength)) return false;
  const size_t at = std::min(size_t(std::max(column - 1, 0)), text->size());
  text->insert(at, piece);
  if (text->size() > size_t(kMaxDescLength)) text->resize(kMaxDescLength);
  return true;
}

bool ShiftHeld(uint8_t shift) { return (shift & (kShiftLeft | kShiftRight)) != 0; }

// A change of the text that counts as an edit.
LineChange TextEdit() {
  LineChange c;
  c.handled = true;
  c.textChanged = true;
  c.edited = true;
  return c;
}

}  // namespace

bool IsDelimiter(char32_t ch, std::string_view delimiters) {
  if (ch == U' ') return true;
  // The delimiters are CP437 bytes: a character counts by its byte.
  const int byte = ch < 0x80 ? int(ch) : UnicodeToCp437(ch);
  return byte > 0 && delimiters.find(char(byte)) != std::string_view::npos;
}

void EditLine::Reset(std::u32string text) {
  editText = std::move(text);
  cursorColumn = 1;
  markAnchor = 1;
  marking = false;
}

std::u32string EditLine::MarkedText() const {
  const int low = std::max(std::min(markAnchor, cursorColumn), 1);
  const int high = std::min(std::max(markAnchor, cursorColumn), Length() + 1);
  if (high <= low) return std::u32string();
  return editText.substr(size_t(low - 1), size_t(high - low));
}

int EditLine::PreviousWordStart(int column, std::string_view delimiters) const {
  int c = column - 1;
  while (c > 0 && IsDelimiter(CharAt(editText, c), delimiters)) --c;
  while (c > 0 && !IsDelimiter(CharAt(editText, c), delimiters)) --c;
  return c + 1;
}

int EditLine::NextWordStart(int column, std::string_view delimiters) const {
  const int length = Length();
  int c = column;
  while (c < length && !IsDelimiter(CharAt(editText, c), delimiters)) ++c;
  while (c < length && IsDelimiter(CharAt(editText, c), delimiters)) ++c;
  if (c == length) c = length + 1;
  return c;
}

LineChange EditLine::TypeCharacter(char32_t c) {
  LineChange change;
  change.handled = true;
  change.edited = true;
  change.typed = true;
  marking = false;
  // Typing stops at the longest description, or at the end of a text that
  // is longer still, where overstrike goes on replacing.
  if (cursorColumn > std::max(kMaxDescLength, Length())) return change;
  if (overstrikeMode && cursorColumn <= Length())
    editText[size_t(cursorColumn - 1)] = c;
  else if (!InsertAt(&editText, cursorColumn, std::u32string(1, c)))
    return change;
  ++cursorColumn;
  change.textChanged = true;
  return change;
}

LineChange EditLine::Command(uint16_t key, uint8_t shift, std::string_view delimiters,
                             std::u32string* pasteBuffer) {
  const int length = Length();
  int& column = cursorColumn;
  // Removes the marked range (for cut and delete) and puts the cursor at
  // its start.
  auto remove_marked = [this]() {
    const int low = std::min(markAnchor, cursorColumn);
    const int high = std::max(markAnchor, cursorColumn);
    RemoveRange(&editText, low, high);
    cursorColumn = low;
    marking = false;
    return TextEdit();
  };
  LineChange moved;
  moved.handled = true;
  switch (key) {
    case kKeyLeft:
      column = std::max(column - 1, 1);
      break;
    case kKeyRight:
      column = std::max(1, std::min(column + 1, length + 1));
      break;
    case kKeyHome:
      column = 1;
      break;
    case kKeyEnd:
      // After the last character; a text of up to the longest description
      // keeps the cursor within it.
      column = length > kMaxDescLength ? length + 1 : std::min(length + 1, kMaxDescLength);
      break;
    case kKeyCtrlLeft:
      column = PreviousWordStart(column, delimiters);
      break;
    case kKeyCtrlRight:
      column = NextWordStart(column, delimiters);
      break;
    case kKeyCtrlHome:
      RemoveRange(&editText, 1, column + 1);
      column = 1;
      marking = false;
      return TextEdit();
    case kKeyCtrlEnd:
      RemoveRange(&editText, column, length + 1);
      marking = false;
      return TextEdit();
    case kKeyBackspace:
      if (column > 1) {
        RemoveRange(&editText, column - 1, column);
        column = std::min(column - 1, Length() + 1);
      }
      marking = false;
      return TextEdit();
    case kKeyDel:
      if (shift & kShiftCtrl) return remove_marked();
      if (ShiftHeld(shift)) {
        *pasteBuffer = MarkedText();
        return remove_marked();
      }
      if (column <= length) RemoveRange(&editText, column, column + 1);
      return TextEdit();
    case kKeyIns: {
      LineChange c;
      c.handled = true;
      if (shift & kShiftCtrl) {
        *pasteBuffer = MarkedText();
        c.edited = true;
      } else if (ShiftHeld(shift)) {
        if (!pasteBuffer->empty() && InsertAt(&editText, column, *pasteBuffer)) {
          c = TextEdit();
          c.pasted = true;
        }
      } else {
        overstrikeMode = !overstrikeMode;
        c.modeChanged = true;
      }
      return c;
    }
    default:
      if (key >= kFirstPrintable && key <= 0xFF)
        return TypeCharacter(Cp437ToUnicode((unsigned char)key));
      return LineChange();
  }
  // The six movement keys mark while a Shift key is held.
  marking = ShiftHeld(shift);
  return moved;
}

}  // namespace kestra
