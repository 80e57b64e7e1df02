/*
 * Screen draws the program's frame through a Terminal: a status row on top with key hints and
 * right-aligned figures, a bottom frame line carrying the Buf, Edit and R flags, messages on the
 * bottom row, and a help page. Settings give its colours, the viewer and editor commands, and the
 * insert and overwrite cursor shapes. InitScreen has to run first, because the row and column
 * counts and the frame lines come from it. Every wait for a key goes through WaitKeyOrClick. On a
 * resize that loop re-reads the size, then calls redrawBehind, then the caller's redraw.
 */
#include "library/terminal/screen.h"

#include <algorithm>
#include <string>

#include "library/listing/format_str.h"
#include "library/terminal/mouse.h"
#include "library/platform/environment.h"
#include "library/settings/settings.h"
#include "library/terminal/key_codes.h"
#include "library/terminal/terminal.h"
#include "library/platform/cp437.h"
#include "library/text/cell_text.h"
#include "library/text/text_helpers.h"
#include "library/program/version.h"

namespace kestra {
namespace {

// The CP437 byte repeated to draw the frame line and the blank flag slots.
constexpr char kLineChar = '\xC4';
// Viewer and editor commands are cut to this many characters.
constexpr size_t kMaxCommand = 79;

// The help screen below its two centred title rows.
struct HelpRow {
  int row;
  const char* text;
};
// The row numbers skip 9 and 20, which leaves blank rows. DrawHelp leaves out any row beyond the
// screen height.
constexpr HelpRow kHelpRows[] = {
    {4, "\x18\x19\x1B\x1A, PgUp, PgDn, Home, End: Moves bar & cursor"},
    {5, "Ctrl-PgUp/Ctrl-PgDn:         Moves to first/last line"},
    {6, "Ctrl-Left/Ctrl-Right:        Moves to previous/next word"},
    {7, "Ctrl-Home/Ctrl-End:          Deletes from cursor to start/end of line"},
    {8, "Backspace/DEL:               Deletes character before/under cursor"},
    {10, "INS:                         Toggles from insert mode to overwrite mode"},
    {11, "Alt-D:                       Deletes current description"},
    {12, "Alt-C:                       Copy current description to buffer"},
    {13, "Alt-M or Alt-T:              Move current description to buffer"},
    {14, "Alt-P:                       Paste buffer to current description"},
    {15, "Alt-S or Shift-F10:          Shell to (4)DOS"},
    {16, "Alt-X (Alt-Q), ESC:          Exit (quit) program (Alt-X stays in current dir)"},
    {17, "F3 or Alt-V, (Alt-E):        View (edit) highlighted file"},
    {18, "F4 (F5) or ENTER on dir/..:  Change to highlighted/parent directory"},
    {19, "F6 or Alt-L:                 Change drive"},
    {21, "Ctrl-N/Ctrl-E/Ctrl-S/Ctrl-D: sort current directory (Name/Ext/Size/Date)"},
    {22, "Ctrl-R Ctrl-N/E/S/D:         reverse sort directory (Name/Ext/Size/Date)"},
};

std::string RightAligned(long value, int width) {
  const std::string digits = std::to_string(value);
  // Builds a format such as "%5s" for width 5 and passes the digits to it as a string.
  const std::string format = "%" + std::to_string(width) + "s";
  return FormatStr(format, {digits});
}

// Column where a text of length starts when centred on the screen.
int CentredColumn(int columns, size_t length) {
  // Example: 80 columns and length 12 give (80-12)/2 = 34. A text wider than the screen would give
  // a column below 1, so the result is clamped to 1.
  return std::max(1, (columns - int(length)) / 2);
}

// A banner line centred within a line of 65 characters.
std::string BannerField(std::string_view text) {
  std::string line = CutTo(text, 65);
  // Pads only on the left. A 45-character text gets (65-45)/2 = 10 blanks in front.
  line.insert(0, (65 - line.size()) / 2, ' ');
  return line;
}

}  // namespace

std::string BannerLine() {
  return std::string("QUILLET ") + kVersion + "  " + kCopyright;
}

const char kCreditsLine[] = "Screen and keyboard through ncursesw, by the ncurses authors";

// The colour display takes the ScreenColours defaults unchanged. Mono overrides ten colours using
// only the numbers 0, 7 and 15.
ScreenColours DefaultColours(bool mono) {
  if (!mono) return ScreenColours();
  ScreenColours c;
  c.dirfg = 15;
  c.statusfg = 0;
  c.statusbg = 7;
  c.selectfg = 0;
  c.selectbg = 7;
  c.highfg = 7;
  c.normfg = 7;
  c.normbg = 0;
  c.warnfg = 0;
  c.warnbg = 15;
  return c;
}

uint16_t CursorShapeFromPercent(int p) {
  const long n = long(p) * 7;
  // Rounds p*7/100 to the nearest whole number, with halves going away from zero. The start line
  // is 7 minus that, and the end line is always 7. For p=100: 700 → 7, start 0, shape 0x0007. For
  // p=10: 70 → (140+100)/200 = 1, start 6, shape 0x0607.
  const long nearest = n >= 0 ? (n * 2 + 100) / 200 : -((-n * 2 + 100) / 200);
  return uint16_t((7 - nearest) * 256 + 7);
}

void Screen::InitScreen() {
  // The frame title is 11 line characters, which DrawBottomLine writes at column 3.
  frameTitle = FillStr(kLineChar, 11);
  // The terminal's shape at start is kept in savedCursorShape.
  savedCursorShape = terminal_->CursorShape();
  ReadScreenSize();
  monoDisplay = false;
}

void Screen::ReadScreenSize() {
  // Both counts are at least 1, even when the terminal reports 0.
  screenRows = std::max(terminal_->Rows(), 1);
  screenColumns = std::max(terminal_->Columns(), 1);
  // pageStep is four rows less than the screen and never below 0. The frame line is one cell
  // shorter than the width: 79 for 80 columns.
  pageStep = std::max(screenRows - 4, 0);
  frameLine = FillStr(kLineChar, size_t(screenColumns - 1));
}

void Screen::ReadColourSettings(const SettingsStore& settings, bool mono) {
  // Every colour falls back to the DefaultColours value for the same display kind, read from
  // "monodisplay" or "colordisplay".
  const ScreenColours d = DefaultColours(mono);
  const char* section = mono ? "monodisplay" : "colordisplay";
  colours.dirfg = settings.GetColour(section, "dirfg", d.dirfg);
  colours.statusfg = settings.GetColour(section, "statusfg", d.statusfg);
  colours.statusbg = settings.GetColour(section, "statusbg", d.statusbg);
  colours.selectfg = settings.GetColour(section, "selectfg", d.selectfg);
  colours.selectbg = settings.GetColour(section, "selectbg", d.selectbg);
  colours.highfg = settings.GetColour(section, "highfg", d.highfg);
  colours.normfg = settings.GetColour(section, "normfg", d.normfg);
  colours.normbg = settings.GetColour(section, "normbg", d.normbg);
  colours.warnfg = settings.GetColour(section, "warnfg", d.warnfg);
  colours.warnbg = settings.GetColour(section, "warnbg", d.warnbg);
}

void Screen::ReadViewerSettings(const SettingsStore& settings,
                                const Environment& env) {
  // The viewer defaults to PAGER, then "less". The editor defaults to VISUAL, then EDITOR, then
  // "vi". A settings entry replaces either default.
  std::string viewer = env.Get("PAGER");
  if (viewer.empty()) viewer = "less";
  std::string editor = env.Get("VISUAL");
  if (editor.empty()) editor = env.Get("EDITOR");
  if (editor.empty()) editor = "vi";
  // Only the user's own settings files may name the programs to run.
  viewerCommand =
      CutTo(settings.GetCommand("generaldisplay", "viewer", viewer), kMaxCommand);
  editorCommand =
      CutTo(settings.GetCommand("generaldisplay", "editor", editor), kMaxCommand);

  // The unnamed section is read first. "primary" is asked only when that gives the default 100, so
  // an explicit 100 in the unnamed section still lets "primary" decide. cursorins works the same
  // way with 10.
  int p = settings.GetNumber("", "cursorover", 100);
  if (p == 100) p = settings.GetNumber("primary", "cursorover", 100);
  overCursorShape = CursorShapeFromPercent(p);
  p = settings.GetNumber("", "cursorins", 10);
  if (p == 10) p = settings.GetNumber("primary", "cursorins", 10);
  insCursorShape = CursorShapeFromPercent(p);
}

uint16_t Screen::ReadKeyCode() {
  terminal_->Flush();
  uint16_t code = terminal_->ReadKey();
  // Only the bare ESC, Enter and Backspace characters are widened to their full key codes. Other
  // codes pass through unchanged.
  if (code < 0x100) {
    if (code == kCharEsc) code = kKeyEsc;
    else if (code == kCharEnter) code = kKeyEnter;
    else if (code == kCharBackspace) code = kKeyBackspace;
  }
  return code;
}

bool Screen::TakeResize(const std::function<void()>& redrawWaiting) {
  if (!terminal_->TakeResize()) return false;
  // The size is re-read before either redraw, so both draw at the new size. The waiting content is
  // drawn last, on top of what lies behind it.
  ReadScreenSize();
  if (redrawBehind) redrawBehind();
  if (redrawWaiting) redrawWaiting();
  terminal_->Flush();
  return true;
}

void Screen::WaitKeyOrClick(const std::function<void()>& redrawWaiting) {
  terminal_->Flush();
  // Each turn handles a pending resize first. It then takes a waiting key, which is discarded, or
  // else ends on any button release when a mouse is present. Otherwise it blocks in WaitForInput
  // until input or a resize arrives.
  for (;;) {
    TakeResize(redrawWaiting);
    if (terminal_->KeyWaiting()) {
      ReadKeyCode();
      return;
    }
    if (mouse_ != nullptr && mouse_->mousePresent) {
      // Both buttons are read before either count is tested.
      const int left = mouse_->ReadButtonReleases(0);
      const int right = mouse_->ReadButtonReleases(1);
      if (left > 0 || right > 0) return;
    }
    terminal_->WaitForInput();
  }
}

std::u32string Cp437Chars(std::string_view cp437) {
  std::u32string chars;
  chars.reserve(cp437.size());
  for (char ch : cp437) chars.push_back(Cp437ToUnicode((unsigned char)ch));
  return chars;
}

void Screen::ShowMessage(std::string_view text, bool buffer, bool edit) {
  ShowMessage(Cp437Chars(text), buffer, edit);
}

void Screen::ShowMessage(std::u32string_view text, bool buffer, bool edit) {
  // The lambda captures the view, so the text must stay alive during WaitKeyOrClick, which also
  // uses the lambda to redraw after a resize.
  const auto draw = [this, text]() {
    terminal_->SetForeground(colours.warnfg);
    terminal_->SetBackground(colours.warnbg);
    terminal_->GoTo(1, screenRows);
    const int cells = int(std::min(CellWidth(text), size_t(screenColumns)));
    // Centres by padding the free cells: 20 cells on 80 columns get 30 blanks. Padding is skipped
    // when the text fills all but one column.
    if (cells < screenColumns - 1)
      terminal_->Write(FillStr(' ', size_t(screenColumns - cells) / 2));
    terminal_->WriteText(CutToCells(text, size_t(std::max(screenColumns, 0))));
    terminal_->ClearToEndOfRow();
  };
  draw();
  WaitKeyOrClick(draw);
  // After the key or click, the bottom row goes back to the frame line with the caller's Buf and
  // Edit flags, and R off.
  DrawBottomLine(true, buffer, edit, false);
}

void Screen::ShowStatusText(std::string_view text, int centre_length) {
  ShowStatusText(Cp437Chars(text), centre_length);
}

void Screen::ShowStatusText(std::u32string_view text, int centre_length) {
  terminal_->SetForeground(colours.statusfg);
  terminal_->SetBackground(colours.statusbg);
  terminal_->GoTo(1, screenRows);
  // The centring uses centre_length, which the caller gives, not the text's own width. With 80
  // columns and 30 the text starts after 25 blanks and is cut to the 55 cells left.
  const int blanks = (screenColumns - centre_length) / 2;
  if (blanks > 0) terminal_->Write(FillStr(' ', size_t(blanks)));
  const int left = screenColumns - std::max(blanks, 0);
  terminal_->WriteText(CutToCells(text, size_t(std::max(left, 0))));
  terminal_->ClearToEndOfRow();
  terminal_->Flush();
}

void Screen::DrawBottomLine(bool redraw, bool buffer, bool edit, bool r) {
  // The colours in force are saved and restored at the end, so drawing the flags leaves the
  // caller's attribute unchanged.
  const int saved = terminal_->TextAttr();
  terminal_->SetBackground(colours.normbg);
  if (redraw) {
    terminal_->SetForeground(colours.normfg);
    terminal_->GoTo(1, screenRows);
    terminal_->ClearToEndOfRow();
    terminal_->GoTo(1, screenRows);
    terminal_->Write(frameLine);
    terminal_->GoTo(3, screenRows);
    terminal_->Write(frameTitle);
  }
  terminal_->GoTo(BufColumn(), screenRows);
  terminal_->SetForeground(buffer ? colours.highfg : colours.normfg);
  // Each flag slot is written either as its word in highfg or as the same number of line
  // characters in normfg. That way a flag switched off overwrites its word exactly.
  terminal_->Write(buffer ? "Buf" : FillStr(kLineChar, 3));
  terminal_->GoTo(EditColumn(), screenRows);
  terminal_->SetForeground(edit ? colours.highfg : colours.normfg);
  terminal_->Write(edit ? "Edit" : FillStr(kLineChar, 4));
  terminal_->GoTo(RColumn(), screenRows);
  terminal_->SetForeground(r ? colours.highfg : colours.normfg);
  terminal_->Write(r ? "R" : FillStr(kLineChar, 1));
  terminal_->SetTextAttr(saved);
}

void Screen::DrawScreen(int line, int count, int column, int length) {
  terminal_->SetForeground(colours.normfg);
  terminal_->SetBackground(colours.normbg);
  terminal_->ClearScreen();
  terminal_->SetForeground(colours.statusfg);
  terminal_->SetBackground(colours.statusbg);
  // The figures, and the separator before them, keep their distance from
  // the right edge; the texts on their left are cut one blank before the
  // separator, and what lies left of the first column is left out.
  const std::string_view keys = "ESC exits \xB3 F1 Help \xB3 F2 Saves";
  const std::string figures = "\xB3 Line " + RightAligned(line, 5) + " of " +
                              RightAligned(count, 5) + ", Col " + RightAligned(column, 3) +
                              " Length " + RightAligned(length, 3) + " ";
  // "\xB3 Line " takes 7 cells, so the line figure starts at LineColumn(). If LineColumn() is 40,
  // the separator is at 33, the 30-byte key text fits within the 31 allowed, blanks fill columns
  // 31 and 32, and the figures begin at 33.
  const int figures_column = LineColumn() - 7;
  std::string row = std::string(keys.substr(0, size_t(std::max(figures_column - 2, 0))));
  row.resize(size_t(std::max(figures_column - 1, 0)), ' ');
  // When figures_column is below 1, the figures lose their first 1-figures_column characters.
  row += figures.substr(size_t(std::max(1 - figures_column, 0)));
  terminal_->GoTo(1, 1);
  terminal_->Write(row.substr(0, size_t(screenColumns)));
  terminal_->ClearToEndOfRow();
  DrawBottomLine(true, false, false, false);
}

void Screen::WriteStatusFigure(int column, long value, int width) {
  std::string text = RightAligned(value, width);
  // Clips on the left. Column -2 with "  123" drops 3 characters and writes "23" at column 1. A
  // text lying entirely left of the screen is not written.
  if (column < 1) {
    if (1 - column >= int(text.size())) return;
    text.erase(0, size_t(1 - column));
    column = 1;
  }
  if (column > screenColumns) return;
  // Cut so that it ends at the last column.
  text.resize(std::min(text.size(), size_t(screenColumns - column + 1)));
  terminal_->SetForeground(colours.statusfg);
  terminal_->SetBackground(colours.statusbg);
  terminal_->GoTo(column, 1);
  terminal_->Write(text);
}

void Screen::SetEditCursor(bool overstrike) {
  terminal_->SetCursorShape(overstrike ? overCursorShape : insCursorShape);
}

void Screen::ShowHelp() {
  DrawHelp();
  // A resize during the wait draws the whole help page again.
  WaitKeyOrClick([this]() { DrawHelp(); });
}

void Screen::DrawHelp() {
  terminal_->SetForeground(colours.normfg);
  terminal_->SetBackground(colours.normbg);
  terminal_->ClearScreen();
  const std::string title = "QUILLET Help";
  terminal_->SetForeground(colours.dirfg);
  terminal_->GoTo(CentredColumn(screenColumns, title.size()), 1);
  terminal_->Write(title);
  terminal_->SetForeground(colours.normfg);
  const std::string usage =
      "USAGE:  QUILLET [-help] [-mono] [-dontask] [d:][/path]";
  terminal_->GoTo(CentredColumn(screenColumns, usage.size()), 2);
  terminal_->Write(usage);
  for (const HelpRow& h : kHelpRows) {
    if (h.row > screenRows) continue;
    terminal_->GoTo(3, h.row);
    terminal_->Write(h.text);
  }
  const int banner_column = CentredColumn(screenColumns, 65);
  // The banner goes on row 24 and the credits on row 25, each only when the screen has that many
  // rows.
  if (screenRows >= 24) {
    terminal_->GoTo(banner_column, 24);
    terminal_->Write(BannerField(BannerLine()));
  }
  if (screenRows >= 25) {
    terminal_->GoTo(banner_column, 25);
    terminal_->Write(BannerField(kCreditsLine));
  }
  // The cursor is hidden on the help page.
  terminal_->SetCursorShape(kHiddenCursor);
}

}  // namespace kestra
