#include "editor/archive_diz_commands.h"
#include "editor/browser.h"

#include <algorithm>
#include <string>

#include "editor/desc_chars.h"
#include "editor/description_buffer.h"
#include "editor/editor.h"
#include "editor/external_commands.h"
#include "editor/line_editor.h"
#include "editor/load_save.h"
#include "editor/sorting.h"
#include "editor/startup.h"
#include "library/program/fatal_error.h"
#include "library/platform/file_system.h"
#include "library/listing/row_text.h"
#include "library/terminal/terminal.h"
#include "library/text/cell_text.h"
#include "library/text/char_width.h"

namespace kestra {

void ShowDirectoryLine(Editor* e, bool reread) {
  if (reread) {
    e->view.currentDirectory = e->services.fs->CurrentDirectory();
    if (e->view.currentDirectory.empty() || e->view.currentDirectory.back() != '/')
      e->view.currentDirectory += '/';
  }
  Terminal* t = e->services.terminal;
  t->SetForeground(e->screen.colours.dirfg);
  t->SetBackground(e->screen.colours.normbg);
  t->GoTo(1, 2);
  t->WriteText(CutToCells(DecodeName(e->view.currentDirectory, ListCodePage(*e)),
                         size_t(std::max(e->screen.screenColumns - 1, 0))));
  t->ClearToEndOfRow();
}

namespace {

// The index in text of the first character that starts at or after cell
// cells (marks of zero width stay with the character before them).
size_t IndexAtCell(std::u32string_view text, size_t cells) {
  size_t at = 0;
  size_t i = 0;
  while (i < text.size() && at < cells) at += size_t(CharWidth(text[i++]));
  while (i < text.size() && CharWidth(text[i]) == 0) ++i;
  return i;
}

// In a row of plain bytes every byte is one character of one cell.
size_t IndexAtCell(std::string_view text, size_t cells) {
  return std::min(cells, text.size());
}

void Put(Terminal* t, std::string_view bytes) { t->Write(bytes); }
void Put(Terminal* t, std::u32string_view chars) { t->WriteText(chars); }

// Where a row's description window stands and what of it is marked, in
// cells of the description (0-based); the cursor's cell is cursor.
struct RowWindow {
  size_t first = 0;
  size_t cursor = 0;
  size_t low = 0;
  size_t high = 0;
};

// The window of width cells around column's cell: it moves by whole
// widths, as far as the cursor's cell needs. cell_of gives the cells
// before a 1-based column of the description.
template <typename CellOf>
RowWindow PlaceWindow(size_t width, int anchor, int column, bool marking,
                      CellOf cell_of) {
  RowWindow w;
  w.cursor = cell_of(column);
  w.first = w.cursor / width * width;
  if (marking) {
    w.low = std::max(cell_of(std::min(anchor, column)), w.first);
    w.high = std::max(cell_of(std::max(anchor, column)), w.low);
  }
  return w;
}

// Writes a row's text on screen row (1-based) in the colours set, the
// marked cells in the normal colours exchanged, then the overflow marker
// when more of the description than the window holds lies after it, and
// puts the cursor on the cursor's cell.
template <typename Text>
void WriteRow(Editor* e, int row, const Text& text, const RowWindow& w,
              bool marking, bool overflows) {
  Terminal* t = e->services.terminal;
  const ScreenColours& c = e->screen.colours;
  const size_t desc_cell = size_t(std::max(e->view.descStartColumn - 1, 0));
  t->GoTo(1, row);
  if (marking) {
    const size_t before = IndexAtCell(text, desc_cell + w.low - w.first);
    const size_t marked = IndexAtCell(text, desc_cell + w.high - w.first);
    Put(t, text.substr(0, before));
    t->SetForeground(c.normbg);
    t->SetBackground(c.normfg);
    Put(t, text.substr(before, marked - before));
    t->SetForeground(c.selectfg);
    t->SetBackground(c.selectbg);
    Put(t, text.substr(marked));
  } else {
    Put(t, text);
  }
  if (!overflows) {
    t->ClearToEndOfRow();
  } else {
    t->SetForeground(c.warnfg);
    t->Write("\x10");
    t->SetForeground(c.normfg);
  }
  t->GoTo(int(desc_cell + w.cursor - w.first) + 1, row);
}

}  // namespace

void DrawRow(Editor* e, int index, int anchor, int column, bool marking,
             bool highlighted) {
  Terminal* t = e->services.terminal;
  const ScreenColours& c = e->screen.colours;
  const int row = index - e->view.topIndex + 3;
  if (row < 3 || row > e->screen.screenRows - 1) return;
  if (index < 0 || index >= e->view.Count()) {
    t->SetForeground(c.normfg);
    t->SetBackground(c.normbg);
    t->GoTo(1, row);
    t->ClearToEndOfRow();
    return;
  }
  const FileRecord* rec = CheckNil(e->view.CurrentList->At(index));
  t->SetForeground(highlighted ? c.selectfg : (rec->IsDir ? c.dirfg : c.normfg));
  t->SetBackground(highlighted ? c.selectbg : c.normbg);
  const size_t width = size_t(std::max(e->view.descWindowWidth, 1));
  const size_t columns = size_t(std::max(e->screen.screenColumns - 1, 0));
  if (ShowsItsBytes(*rec)) {
    // Plain ASCII, the common case, needs no decoding: every byte is a
    // character of one cell, and RowTemplate lays the row out as the
    // cells would.
    const std::string_view desc = rec->GetDesc();
    const RowWindow w = PlaceWindow(width, anchor, column, marking, [](int col) {
      return col <= 1 ? size_t(0) : size_t(col - 1);
    });
    std::string text = RowText(*rec, int(w.first) + 1, int(width), e->settings.listSettings,
                               e->settings.formats, e->view.RowTemplate);
    if (text.size() > columns) text.resize(columns);
    WriteRow(e, row, text, w, marking, desc.size() - std::min(desc.size(), w.first) > width);
    return;
  }
  // The description is laid out in cells.
  const std::u32string desc = DecodeDesc(*e, rec->GetDesc());
  const RowWindow w = PlaceWindow(width, anchor, column, marking,
                                  [&desc](int col) { return CellOffset(desc, col); });
  std::u32string text = RowCells(*rec, desc, w.first, width, e->settings.listSettings,
                                 e->settings.formats, ListCodePage(*e));
  text = CutToCells(text, columns);
  const size_t cells = CellWidth(desc);
  WriteRow(e, row, text, w, marking, cells - std::min(cells, w.first) > width);
}

void DrawList(Editor* e) {
  for (int i = e->view.topIndex; i <= e->view.topIndex + e->screen.screenRows - 4; ++i)
    DrawRow(e, i, 0, 1, false, false);
}

void RefreshIndicators(Editor* e, bool redraw) {
  e->screen.DrawBottomLine(redraw, !e->pasteBuffer.empty(), e->modified,
                           e->reversePending);
}

void MakeCurrent(Editor* e, int index) {
  e->screen.WriteStatusFigure(e->screen.LineColumn(), index + 1, 5);
  if (e->modified) RefreshIndicators(e, false);
  if (index >= 0 && index < e->view.Count()) {
    e->line.editText = DecodeDesc(*e, e->view.CurrentList->At(index)->GetDesc());
    DrawRow(e, index, 0, 1, false, true);
    e->view.currentRecord = CheckNil(e->view.CurrentList->At(index));
  } else {
    // An empty list (a root without entries) has no current entry.
    e->line.editText.clear();
    e->view.currentRecord = nullptr;
  }
}

void MoveUp(Editor* e) {
  e->view.currentIndex = std::max(e->view.currentIndex - 1, 0);
  if (e->view.currentIndex <= e->view.topIndex) {
    e->view.topIndex = e->view.currentIndex;
    DrawList(e);
  }
  MakeCurrent(e, e->view.currentIndex);
}

void MoveDown(Editor* e) {
  e->view.currentIndex = std::max(std::min(e->view.currentIndex + 1, e->view.Count() - 1), 0);
  if (e->view.topIndex + e->screen.pageStep < e->view.currentIndex) {
    e->view.topIndex = e->view.currentIndex - e->screen.pageStep;
    DrawList(e);
  }
  MakeCurrent(e, e->view.currentIndex);
}

void ShowColumnAndLength(Editor* e, int column, int length) {
  Terminal* t = e->services.terminal;
  const int saved_column = t->CursorColumn();
  const int saved_row = t->CursorRow();
  e->screen.WriteStatusFigure(e->screen.ColColumn(), column, 3);
  e->screen.WriteStatusFigure(e->screen.LengthColumn(), length, 3);
  t->GoTo(saved_column, saved_row);
}

void RedrawScreen(Editor* e) {
  ListView& v = e->view;
  ComputeRowGeometry(e);
  if (!v.CurrentList) {
    // Before the first load only the frame stands.
    e->screen.DrawScreen(0, 0, 0, 0);
    return;
  }
  if (v.currentIndex > v.topIndex + e->screen.pageStep)
    v.topIndex = v.currentIndex - e->screen.pageStep;
  if (v.topIndex > v.currentIndex) v.topIndex = v.currentIndex;
  e->screen.DrawScreen(v.currentIndex + 1, v.Count(), e->line.cursorColumn,
                       e->line.Length());
  ShowDirectoryLine(e, false);
  DrawList(e);
  RefreshIndicators(e, true);
  if (v.currentIndex < v.Count())
    DrawRow(e, v.currentIndex, e->line.markAnchor, e->line.cursorColumn, e->line.marking,
            true);
}

uint16_t BrowserKeyWait(Editor* e, uint8_t* shift) {
  Terminal* t = e->services.terminal;
  for (;;) {
    e->screen.TakeResize();
    if (t->KeyWaiting()) {
      const uint16_t key = e->screen.ReadKeyCode();
      if (shift) *shift = t->ShiftState();
      return key;
    }
    if (e->mouse.mousePresent) {
      const uint16_t key = e->mouse.TranslateMouse();
      // Keys made from the mouse come without Shift or Ctrl.
      if (shift) *shift = 0;
      if (key != 0) return key;
    }
    t->Flush();
    t->WaitForInput();
  }
}

bool IsExitKey(uint16_t key) {
  return key == kKeyEsc || key == kKeyF10 || key == kKeyAltX || key == kKeyAltQ;
}

void StoreDesc(Editor* e) {
  if (e->view.currentRecord)
    e->view.currentRecord->AssignDesc(EncodeDesc(*e, e->line.editText), ListEncoding(*e));
}

void PlainRow(Editor* e) {
  DrawRow(e, e->view.currentIndex, 0, e->line.cursorColumn, false, false);
}

namespace {

// The entry 0 made current after a directory load or a failed change.
void ShowNewList(Editor* e) {
  RefreshIndicators(e, true);
  e->view.currentIndex = 0;
  MakeCurrent(e, 0);
}

// Where the bar goes for the four paging keys.
void PageCommand(Editor* e, uint16_t key) {
  const int count = e->view.Count();
  const int step = e->screen.pageStep;
  StoreDesc(e);
  switch (key) {
    case kKeyPgUp:
      e->line.cursorColumn = 1;
      PlainRow(e);
      e->view.currentIndex = std::max(e->view.currentIndex - step, 0);
      e->view.topIndex = e->view.currentIndex;
      break;
    case kKeyPgDn:
      e->view.currentIndex = std::min(e->view.currentIndex + step, count - 1);
      e->view.topIndex = std::max(e->view.currentIndex - step, 0);
      e->line.cursorColumn = 1;
      break;
    case kKeyCtrlPgUp:
      e->line.cursorColumn = 1;
      PlainRow(e);
      e->view.topIndex = 0;
      e->view.currentIndex = 0;
      break;
    case kKeyCtrlPgDn:
      e->line.cursorColumn = 1;
      PlainRow(e);
      e->view.topIndex = std::max(count - step - 1, 0);
      e->view.currentIndex = count - 1;
      break;
  }
  DrawList(e);
  MakeCurrent(e, e->view.currentIndex);
  // Below a root the first entry is ".", so the bar goes on to "..";
  // the first row loses its highlight as the bar leaves it.
  if (key == kKeyCtrlPgUp && e->view.currentDirectory != "/") {
    PlainRow(e);
    MoveDown(e);
  }
  e->line.marking = false;
}

// Up and Down: the bar moves one entry; the cursor stays in its column
// unless the new description is shorter.
void UpDownCommand(Editor* e, uint16_t key) {
  StoreDesc(e);
  PlainRow(e);
  if (key == kKeyUp) MoveUp(e);
  else MoveDown(e);
  if (e->line.cursorColumn > int(e->line.editText.size()))
    e->line.cursorColumn = std::max(int(e->line.editText.size()), 1);
  e->line.marking = false;
}

void EnterCommand(Editor* e) {
  StoreDesc(e);
  e->line.cursorColumn = 1;
  if (e->view.currentIndex >= e->view.Count() || !e->view.currentRecord->IsDir) return;
  // Only the dot entries themselves are special: "..weird" and ".git"
  // are directories like any other.
  const std::string name = e->view.currentRecord->FullName();
  if (name == "..") EnterParent(e);
  else if (name != ".") EnterSubdirectory(e);
}

// The keys that need no entry: the exits, help, the drive, the shell
// and the parent directory (a directory whose listing failed shows no
// entries, and going up is the way out of it).
bool ListFreeCommand(Editor* e, uint16_t key) {
  switch (key) {
    case kKeyF5:
      EnterParent(e);
      return true;
    case kKeyF1:
      e->screen.ShowHelp();
      e->screen.SetEditCursor(e->line.overstrikeMode);
      e->screen.DrawScreen(e->view.currentIndex, e->view.Count(), e->line.cursorColumn,
                           int(e->line.editText.size()));
      ShowDirectoryLine(e, false);
      DrawList(e);
      MakeCurrent(e, e->view.currentIndex);
      return true;
    case kKeyAltL:
    case kKeyF6:
      ChangeDrive(e);
      return true;
    case kKeyAltS:
    case kKeyShiftF10:
      ShellOut(e);
      return true;
    default:
      return IsExitKey(key);
  }
}

// Every other command; these act on the highlighted entry.
void EntryCommand(Editor* e, uint16_t key, uint8_t shift) {
  switch (key) {
    case kKeyUp:
    case kKeyDown:
      UpDownCommand(e, key);
      return;
    case kKeyPgUp:
    case kKeyPgDn:
    case kKeyCtrlPgUp:
    case kKeyCtrlPgDn:
      PageCommand(e, key);
      return;
    case kKeyEnter:
      EnterCommand(e);
      return;
    case kKeyF4:
      EnterSubdirectory(e);
      return;
    case kKeyF2:
      SaveDescriptions(e);
      MakeCurrent(e, e->view.currentIndex);
      return;
    case kKeyF3:
    case kKeyAltV:
      RunViewer(e);
      return;
    case kKeyAltE:
      RunEditorCommand(e);
      return;
    case kKeyF8:
    case kKeyAltK:
      DeleteFile(e);
      return;
    default:
      break;
  }
  if (ArchiveDizCommand(e, key)) return;
  if (DescriptionBufferCommand(e, key)) return;
  if (SortCommand(e, key)) return;
  LineEditCommand(e, key, shift);
}

}  // namespace

void EnterParent(Editor* e) {
  if (e->modified) AskAndSave(e);
  // The root has no parent: the change fails there as on a drive's root.
  if (e->services.fs->CurrentDirectory() == "/" || e->services.fs->ChangeDirectory("..") != kDosOk)
    return;
  LoadDirectory(e);
  DrawList(e);
  ShowNewList(e);
}

void EnterSubdirectory(Editor* e) {
  if (e->view.currentIndex >= e->view.Count() || e->view.currentRecord == nullptr) return;
  const std::string name = e->view.currentRecord->FullName();
  if (!e->view.currentRecord->IsDir || name == "." || name == "..") return;
  if (e->modified) AskAndSave(e);
  if (e->services.fs->ChangeDirectory(name) == kDosOk) {
    LoadDirectory(e);
  } else {
    // The list stays; it is shown from its top with the bar on entry 0.
    e->view.topIndex = 0;
  }
  DrawList(e);
  ShowNewList(e);
}

void EnterBrowser(Editor* e) {
  e->view.currentIndex = 0;
  MakeCurrent(e, 0);
  e->screen.SetEditCursor(e->line.overstrikeMode);
  e->line.Reset(e->view.currentRecord ? DecodeDesc(*e, e->view.currentRecord->GetDesc())
                                      : std::u32string());
  e->reversePending = false;
}

bool BrowserCommand(Editor* e, uint16_t key, uint8_t shift) {
  if (!e->line.marking) e->line.markAnchor = e->line.cursorColumn;
  // An empty list (a root without entries) takes only the keys that
  // need no entry.
  if (!ListFreeCommand(e, key) && e->view.currentRecord != nullptr)
    EntryCommand(e, key, shift);
  if (e->line.marking) e->pasteBuffer = e->line.MarkedText();
  if (e->modified) RefreshIndicators(e, true);
  DrawRow(e, e->view.currentIndex, e->line.markAnchor, e->line.cursorColumn, e->line.marking, true);
  ShowColumnAndLength(e, e->line.cursorColumn, int(e->line.editText.size()));
  return IsExitKey(key);
}

void LeaveBrowser(Editor* e, uint16_t key) {
  e->returnToStartDirectory = key == kKeyEsc || key == kKeyAltQ;
  if (e->modified && key != kKeyAltQ) AskAndSave(e);
}

uint16_t RunBrowser(Editor* e) {
  EnterBrowser(e);
  uint16_t key = 0;
  uint8_t shift = 0;
  do {
    key = BrowserKeyWait(e, &shift);
  } while (!BrowserCommand(e, key, shift));
  LeaveBrowser(e, key);
  return key;
}

}  // namespace kestra
