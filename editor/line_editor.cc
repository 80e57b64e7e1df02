#include "editor/line_editor.h"

#include <algorithm>

#include "editor/browser.h"
#include "editor/editor.h"
#include "library/terminal/terminal.h"

namespace kestra {
namespace {

int Length(const Editor& e) { return int(e.editText.size()); }

// The character at 1-based position p; positions past the end read as a
// blank, so that word movement from beyond the end treats them as a gap.
char CharAt(const Editor& e, int p) {
  return p >= 1 && p <= Length(e) ? e.editText[size_t(p - 1)] : ' ';
}

// Removes the characters from position first up to, not including, last
// (both 1-based; clipped to the text).
void RemoveRange(std::string* text, int first, int last) {
  const int size = int(text->size());
  first = std::clamp(first, 1, size + 1);
  last = std::clamp(last, first, size + 1);
  text->erase(size_t(first - 1), size_t(last - first));
}

// Inserts piece before 1-based position column (at the end when column
// lies beyond it) and cuts the text to the longest description.
void InsertAt(std::string* text, int column, const std::string& piece) {
  const size_t at = std::min(size_t(std::max(column - 1, 0)), text->size());
  text->insert(at, piece);
  if (text->size() > size_t(kMaxDescLength)) text->resize(kMaxDescLength);
}

void Edited(Editor* e) {
  StoreDesc(e);
  e->modified = true;
}

// Removes the marked range (for cut and delete) and puts the cursor at
// its start.
void RemoveMarked(Editor* e) {
  const int low = std::min(e->markAnchor, e->cursorColumn);
  const int high = std::max(e->markAnchor, e->cursorColumn);
  RemoveRange(&e->editText, low, high);
  e->cursorColumn = low;
  Edited(e);
  e->marking = false;
  DrawRow(e, e->currentIndex, 0, e->cursorColumn, false, false);
}

bool ShiftHeld(uint8_t shift) { return (shift & (kShiftLeft | kShiftRight)) != 0; }

}  // namespace

bool IsDelimiter(const Editor& e, char ch) {
  return ch == ' ' || e.wordDelimiters.find(ch) != std::string::npos;
}

std::string MarkedText(const Editor& e) {
  const int low = std::max(std::min(e.markAnchor, e.cursorColumn), 1);
  const int high = std::min(std::max(e.markAnchor, e.cursorColumn), Length(e) + 1);
  if (high <= low) return std::string();
  return e.editText.substr(size_t(low - 1), size_t(high - low));
}

int PreviousWordStart(const Editor& e, int column) {
  int c = column - 1;
  while (c > 0 && IsDelimiter(e, CharAt(e, c))) --c;
  while (c > 0 && !IsDelimiter(e, CharAt(e, c))) --c;
  return c + 1;
}

int NextWordStart(const Editor& e, int column) {
  const int length = Length(e);
  int c = column;
  while (c < length && !IsDelimiter(e, CharAt(e, c))) ++c;
  while (c < length && IsDelimiter(e, CharAt(e, c))) ++c;
  if (c == length) c = length + 1;
  return c;
}

void TypeCharacter(Editor* e, char c) {
  e->modified = true;
  e->reversePending = false;
  e->marking = false;
  if (e->cursorColumn > kMaxDescLength) return;
  if (e->overstrikeMode && e->cursorColumn <= Length(*e))
    e->editText[size_t(e->cursorColumn - 1)] = c;
  else
    InsertAt(&e->editText, e->cursorColumn, std::string(1, c));
  StoreDesc(e);
  ++e->cursorColumn;
  ShowColumnAndLength(e, e->cursorColumn, Length(*e));
}

bool LineEditCommand(Editor* e, uint16_t key, uint8_t shift) {
  const int length = Length(*e);
  int& column = e->cursorColumn;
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
      column = std::min(length + 1, kMaxDescLength);
      break;
    case kKeyCtrlLeft:
      column = PreviousWordStart(*e, column);
      break;
    case kKeyCtrlRight:
      column = NextWordStart(*e, column);
      break;
    case kKeyCtrlHome:
      RemoveRange(&e->editText, 1, column + 1);
      column = 1;
      Edited(e);
      e->marking = false;
      return true;
    case kKeyCtrlEnd:
      RemoveRange(&e->editText, column, length + 1);
      Edited(e);
      e->marking = false;
      return true;
    case kKeyBackspace:
      if (column > 1) {
        RemoveRange(&e->editText, column - 1, column);
        column = std::min(column - 1, Length(*e) + 1);
      }
      Edited(e);
      e->marking = false;
      return true;
    case kKeyDel:
      if (shift & kShiftCtrl) {
        RemoveMarked(e);
      } else if (ShiftHeld(shift)) {
        e->pasteBuffer = MarkedText(*e);
        RemoveMarked(e);
      } else {
        if (column <= length) RemoveRange(&e->editText, column, column + 1);
        Edited(e);
      }
      return true;
    case kKeyIns:
      if (shift & kShiftCtrl) {
        e->pasteBuffer = MarkedText(*e);
        e->modified = true;
      } else if (ShiftHeld(shift)) {
        if (!e->pasteBuffer.empty()) {
          InsertAt(&e->editText, column, e->pasteBuffer);
          Edited(e);
          if (e->pasteMovesToNextIndex) {
            PlainRow(e);
            MoveDown(e);
          }
        }
      } else {
        e->overstrikeMode = !e->overstrikeMode;
        e->screen.SetEditCursor(e->overstrikeMode);
      }
      return true;
    default:
      if (key >= 0x20 && key <= 0xFF) {
        TypeCharacter(e, char(key));
        return true;
      }
      return false;
  }
  // The six movement keys mark while a Shift key is held.
  e->marking = ShiftHeld(shift);
  return true;
}

}  // namespace kestra
