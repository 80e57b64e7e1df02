#include "editor/browser.h"

#include <algorithm>
#include <string>

#include "editor/editor.h"
#include "editor/load_save.h"
#include "editor/startup.h"
#include "library/fatal_error.h"
#include "library/format_str.h"
#include "library/platform/file_system.h"
#include "library/row_text.h"
#include "library/terminal/terminal.h"

namespace kestra {
namespace {

int Count(const Editor* e) {
  return e->CurrentList ? e->CurrentList->Count() : 0;
}

std::string RightAligned(int value, int width) {
  return FormatStr("%" + std::to_string(width) + "s", {std::to_string(value)});
}

// The first description position the window shows for a cursor column.
int WindowStart(int column, int width) {
  for (int k = 0; k < 4; ++k)
    if (column <= (k + 1) * width) return k * width + 1;
  return 4 * width + 1;
}

}  // namespace

void ShowDirectoryLine(Editor* e, bool reread) {
  if (reread) {
    e->currentDirectory = e->fs->CurrentDirectory();
    if (e->currentDirectory.empty() || e->currentDirectory.back() != '/')
      e->currentDirectory += '/';
  }
  Terminal* t = e->terminal;
  t->SetForeground(e->screen.colours.dirfg);
  t->SetBackground(e->screen.colours.normbg);
  t->GoTo(1, 2);
  t->Write(e->currentDirectory.substr(
      0, size_t(std::max(e->screen.screenColumns - 1, 0))));
  t->ClearToEndOfRow();
}

void DrawRow(Editor* e, int index, int anchor, int column, bool marking,
             bool highlighted) {
  Terminal* t = e->terminal;
  const ScreenColours& c = e->screen.colours;
  const int row = index - e->topIndex + 3;
  if (row < 3 || row > e->screen.screenRows - 1) return;
  if (index < 0 || index >= Count(e)) {
    t->SetForeground(c.normfg);
    t->SetBackground(c.normbg);
    t->GoTo(1, row);
    t->ClearToEndOfRow();
    return;
  }
  const FileRecord* rec = CheckNil(e->CurrentList->At(index));
  const int width = std::max(e->descWindowWidth, 1);
  const int start = WindowStart(column, width);
  int fg = highlighted ? c.selectfg : (rec->IsDir ? c.dirfg : c.normfg);
  int bg = highlighted ? c.selectbg : c.normbg;
  t->SetForeground(fg);
  t->SetBackground(bg);
  std::string text = RowText(*rec, start, width, e->listSettings, e->formats,
                             e->RowTemplate);
  text = text.substr(0, size_t(std::max(e->screen.screenColumns - 1, 0)));
  t->GoTo(1, row);
  if (marking) {
    int low = std::min(anchor, column);
    const int high = std::max(anchor, column);
    if (low < start) low = start;
    const int before = std::clamp(low + e->descStartColumn - start - 1, 0, int(text.size()));
    const int marked = std::clamp(high - low, 0, int(text.size()) - before);
    t->Write(std::string_view(text).substr(0, size_t(before)));
    t->SetForeground(c.normbg);
    t->SetBackground(c.normfg);
    t->Write(std::string_view(text).substr(size_t(before), size_t(marked)));
    t->SetForeground(c.selectfg);
    t->SetBackground(c.selectbg);
    t->Write(std::string_view(text).substr(size_t(before + marked)));
  } else {
    t->Write(text);
  }
  if (int(rec->GetDesc().size()) - start < width) {
    t->ClearToEndOfRow();
  } else {
    t->SetForeground(c.warnfg);
    t->Write("\x10");
    t->SetForeground(c.normfg);
  }
  t->GoTo(column + e->descStartColumn - start, row);
}

void DrawList(Editor* e) {
  for (int i = e->topIndex; i <= e->topIndex + e->screen.screenRows - 4; ++i)
    DrawRow(e, i, 0, 1, false, false);
}

void RefreshIndicators(Editor* e, bool redraw) {
  e->screen.DrawBottomLine(redraw, !e->pasteBuffer.empty(), e->modified,
                           e->reversePending);
}

void MakeCurrent(Editor* e, int index) {
  Terminal* t = e->terminal;
  t->SetForeground(e->screen.colours.statusfg);
  t->SetBackground(e->screen.colours.statusbg);
  t->GoTo(46, 1);
  t->Write(RightAligned(index + 1, 5));
  if (e->modified) RefreshIndicators(e, false);
  if (index >= 0 && index < Count(e)) {
    e->editText = e->CurrentList->At(index)->GetDesc();
    DrawRow(e, index, 0, 1, false, true);
    e->currentRecord = CheckNil(e->CurrentList->At(index));
  } else {
    // An empty list (a root without entries) has no current entry.
    e->editText.clear();
    e->currentRecord = nullptr;
  }
}

void MoveUp(Editor* e) {
  e->currentIndex = std::max(e->currentIndex - 1, 0);
  if (e->currentIndex <= e->topIndex) {
    e->topIndex = e->currentIndex;
    DrawList(e);
  }
  MakeCurrent(e, e->currentIndex);
}

void MoveDown(Editor* e) {
  e->currentIndex = std::max(std::min(e->currentIndex + 1, Count(e) - 1), 0);
  if (e->topIndex + e->screen.pageStep < e->currentIndex) {
    e->topIndex = e->currentIndex - e->screen.pageStep;
    DrawList(e);
  }
  MakeCurrent(e, e->currentIndex);
}

void ShowColumnAndLength(Editor* e, int column, int length) {
  Terminal* t = e->terminal;
  const int saved_column = t->CursorColumn();
  const int saved_row = t->CursorRow();
  t->SetForeground(e->screen.colours.statusfg);
  t->SetBackground(e->screen.colours.statusbg);
  t->GoTo(66, 1);
  t->Write(RightAligned(column, 3));
  t->GoTo(77, 1);
  t->Write(RightAligned(length, 3));
  t->GoTo(saved_column, saved_row);
}

void RedrawAfterResize(Editor* e) {
  e->screen.ReadScreenSize();
  ComputeRowGeometry(e);
  if (e->currentIndex > e->topIndex + e->screen.pageStep)
    e->topIndex = e->currentIndex - e->screen.pageStep;
  if (e->topIndex > e->currentIndex) e->topIndex = e->currentIndex;
  e->screen.DrawScreen(e->currentIndex, Count(e), e->cursorColumn,
                       int(e->editText.size()));
  ShowDirectoryLine(e, false);
  DrawList(e);
  MakeCurrent(e, e->currentIndex);
  RefreshIndicators(e, true);
  DrawRow(e, e->currentIndex, e->markAnchor, e->cursorColumn, e->marking, true);
  ShowColumnAndLength(e, e->cursorColumn, int(e->editText.size()));
}

uint16_t BrowserKeyWait(Editor* e) {
  Terminal* t = e->terminal;
  for (;;) {
    if (t->TakeResize()) RedrawAfterResize(e);
    if (t->KeyWaiting()) return e->screen.ReadKeyCode();
    if (e->mouse.mousePresent) {
      const uint16_t key = e->mouse.TranslateMouse();
      if (key != 0) return key;
    }
    t->Flush();
    t->WaitForInput();
  }
}

uint16_t RunBrowser(Editor* e) {
  e->currentIndex = 0;
  MakeCurrent(e, 0);
  e->screen.SetEditCursor(e->overstrikeMode);
  e->editText = e->currentRecord ? e->currentRecord->GetDesc() : std::string();
  e->reversePending = false;
  e->marking = false;
  e->cursorColumn = 1;

  uint16_t key = 0;
  for (;;) {
    key = BrowserKeyWait(e);
    if (!e->marking) e->markAnchor = e->cursorColumn;
    switch (key) {
      case kKeyUp:
      case kKeyDown:
        if (e->currentRecord) {
          e->currentRecord->AssignDesc(e->editText);
          DrawRow(e, e->currentIndex, 0, e->cursorColumn, false, false);
          if (key == kKeyUp) MoveUp(e);
          else MoveDown(e);
          if (e->cursorColumn > int(e->editText.size()))
            e->cursorColumn = std::max(int(e->editText.size()), 1);
          e->marking = false;
        }
        break;
      case kKeyF1:
        e->screen.ShowHelp();
        e->screen.SetEditCursor(e->overstrikeMode);
        e->screen.DrawScreen(e->currentIndex, Count(e), e->cursorColumn,
                             int(e->editText.size()));
        ShowDirectoryLine(e, false);
        DrawList(e);
        MakeCurrent(e, e->currentIndex);
        break;
      case kKeyF2:
        if (e->CurrentList) SaveDescriptions(e);
        MakeCurrent(e, e->currentIndex);
        break;
      default:
        break;
    }
    if (e->modified) RefreshIndicators(e, true);
    DrawRow(e, e->currentIndex, e->markAnchor, e->cursorColumn, e->marking, true);
    ShowColumnAndLength(e, e->cursorColumn, int(e->editText.size()));
    if (key == kKeyEsc || key == kKeyF10 || key == kKeyAltX || key == kKeyAltQ) break;
  }
  e->returnToStartDirectory = key == kKeyEsc || key == kKeyAltQ;
  if (e->modified && key != kKeyAltQ) AskAndSave(e);
  return key;
}

}  // namespace kestra
