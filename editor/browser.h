// The browser: the list rows, the highlighted entry, moving through the
// list, the directory changes, and the loop that reads one key at a time
// and carries out its command until an exit key.
#ifndef KESTRA_EDITOR_BROWSER_H_
#define KESTRA_EDITOR_BROWSER_H_

#include <cstdint>

#include "library/terminal/key_codes.h"

namespace kestra {

struct Editor;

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
/// Stores editText into the current record.
void StoreDesc(Editor* e);
/// Draws the current row without highlight, before the bar moves on.
void PlainRow(Editor* e);
/// Goes to the parent directory (asking to save first) and loads it.
void EnterParent(Editor* e);
/// Goes into the highlighted directory (asking to save first) and loads
/// it; after a failed change the list is shown from the top.
void EnterSubdirectory(Editor* e);
/// Writes the cursor column and the description's length on row 1.
void ShowColumnAndLength(Editor* e, int column, int length);
/// The indicators of the bottom row as the state gives them.
void RefreshIndicators(Editor* e, bool redraw);
/// Lays the screen out again for the screen's size and draws it anew:
/// the status row, the directory, the list with the bar and the bottom
/// row, the edit state kept as it is.
void RedrawScreen(Editor* e);
/// Waits for a key, or the mouse as a key; lays out again after a resize.
/// Gives the key's shift state in shift when asked (none for the mouse).
uint16_t BrowserKeyWait(Editor* e, uint8_t* shift = nullptr);
/// Tells whether key ends the browser.
bool IsExitKey(uint16_t key);
/// Makes entry 0 current and sets the edit state for the first key.
void EnterBrowser(Editor* e);
/// Carries out one key with the shift state it came with, then the
/// common tail (marked text to the buffer, indicators, the current row,
/// the status numbers). Tells whether the key ends the browser.
bool BrowserCommand(Editor* e, uint16_t key, uint8_t shift);
/// The exit steps of the browser for its exit key: where to end up, and
/// the save question when descriptions were edited (not for Alt-Q).
void LeaveBrowser(Editor* e, uint16_t key);
/// Runs the browser until an exit key; returns that key.
uint16_t RunBrowser(Editor* e);

}  // namespace kestra

#endif  // KESTRA_EDITOR_BROWSER_H_
