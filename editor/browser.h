// The browser: the list rows, the highlighted entry, moving through the
// list, and the loop that reads one key at a time until an exit key.
#ifndef KESTRA_EDITOR_BROWSER_H_
#define KESTRA_EDITOR_BROWSER_H_

#include <cstdint>

namespace kestra {

struct Editor;

/// Key codes the browser acts on.
enum : uint16_t {
  kKeyEsc = 0x011B,
  kKeyEnter = 0x1C0D,
  kKeyUp = 0x4800,
  kKeyDown = 0x5000,
  kKeyF1 = 0x3B00,
  kKeyF2 = 0x3C00,
  kKeyF10 = 0x4400,
  kKeyAltX = 0x2D00,
  kKeyAltQ = 0x1000,
};

/// Writes the current directory on row 2 (reading it anew when reread).
void ShowDirectoryLine(Editor* e, bool reread);
/// Draws list row index with the description window around column, the
/// range from anchor to column marked when marking, highlighted or not;
/// places the text cursor.
void DrawRow(Editor* e, int index, int anchor, int column, bool marking,
             bool highlighted);
/// Draws every list row from topIndex on; rows past the end are cleared.
void DrawList(Editor* e);
/// Makes entry index the highlighted one.
void MakeCurrent(Editor* e, int index);
/// One entry up, scrolling when needed.
void MoveUp(Editor* e);
/// One entry down, scrolling when needed.
void MoveDown(Editor* e);
/// Writes the cursor column and the description's length on row 1.
void ShowColumnAndLength(Editor* e, int column, int length);
/// The indicators of the bottom row as the state gives them.
void RefreshIndicators(Editor* e, bool redraw);
/// Lays the screen out again for the terminal's size and redraws it.
void RedrawAfterResize(Editor* e);
/// Waits for a key, or the mouse as a key; lays out again after a resize.
uint16_t BrowserKeyWait(Editor* e);
/// Runs the browser until an exit key; returns that key.
uint16_t RunBrowser(Editor* e);

}  // namespace kestra

#endif  // KESTRA_EDITOR_BROWSER_H_
