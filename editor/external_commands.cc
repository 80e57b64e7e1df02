#include "editor/external_commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "editor/browser.h"
#include "editor/desc_chars.h"
#include "editor/editor.h"
#include "editor/load_save.h"
#include "library/settings/drive_settings.h"
#include "library/platform/file_system.h"
#include "library/platform/process.h"
#include "library/settings/settings.h"
#include "library/terminal/terminal.h"
#include "library/text/cell_text.h"
#include "library/text/text_codec.h"
#include "library/text/text_helpers.h"

namespace kestra {

namespace {

void Message(Editor* e, const std::string& text) {
  e->screen.ShowMessage(text, !e->pasteBuffer.empty(), e->modified);
}

void Message(Editor* e, const std::u32string& text) {
  e->screen.ShowMessage(text, !e->pasteBuffer.empty(), e->modified);
}

// The row the bar goes to after a load, with a fresh edit state.
void ShowFromTop(Editor* e) {
  DrawList(e);
  e->view.currentIndex = 0;
  e->line.cursorColumn = 1;
  e->line.marking = false;
  MakeCurrent(e, 0);
}

// The drive prompt on the bottom row, followed by the letters in use;
// the cursor waits after the prompt.
void ShowDrivePrompt(Editor* e, char last) {
  Terminal* t = e->services.terminal;
  const int columns = e->screen.screenColumns;
  t->SetForeground(e->screen.colours.statusfg);
  t->SetBackground(e->screen.colours.statusbg);
  t->GoTo(1, e->screen.screenRows);
  std::u32string text = Cp437Chars(std::string(size_t(std::max((columns - 24) / 2, 0)), ' ') +
                                    "New drive letter (A.." + last + "): ");
  const int cursor = int(text.size()) + 1;
  // The mount points are names.
  const std::string summary = e->services.drives.Summary();
  if (!summary.empty()) text += U" " + DecodeName(summary, ListCodePage(*e));
  t->WriteText(CutToCells(text, size_t(std::max(columns - 1, 0))));
  t->ClearToEndOfRow();
  t->GoTo(std::min(cursor, columns), e->screen.screenRows);
  t->Flush();
}

// The letter a key stands for at the drive prompt: its character, or for
// F7 to F10 their scan codes 41h to 44h, which read as A to D. Other
// extended keys stand for none (0).
char DriveKeyLetter(uint16_t key) {
  const uint8_t ch = CharCode(key);
  if (ch == 0 || ch == 0xE0)
    return key >= kKeyF7 && key <= kKeyF10 ? char(ScanCode(key)) : 0;
  return UpCase(char(ch));
}

// Reads keys until one stands for a letter from A to last, in either
// case; 0 when the input has ended.
char ReadDriveLetter(Editor* e, char last) {
  Terminal* t = e->services.terminal;
  for (;;) {
    if (t->InputEnded()) return 0;
    e->screen.TakeResize([e, last]() { ShowDrivePrompt(e, last); });
    if (!t->KeyWaiting()) {
      t->WaitForInput();
      continue;
    }
    const char letter = DriveKeyLetter(e->screen.ReadKeyCode());
    if (letter >= 'A' && letter <= last) return letter;
  }
}

// A drive's directory counts as empty when it holds nothing besides the
// dot entries.
bool HasNoFiles(const Editor* e) {
  for (int i = 0; i < e->view.Count(); ++i) {
    const std::string name = e->view.CurrentList->At(i)->FullName();
    if (name != "." && name != "..") return false;
  }
  return true;
}

// Hands the terminal to a child: plain colours, a cleared screen, then
// the terminal's own state, with line written on its normal screen.
void HandOver(Editor* e, const std::string& line) {
  Terminal* t = e->services.terminal;
  t->SetTextAttr(7);
  t->ClearScreen();
  t->Suspend(line);
}

// Takes the terminal back after a child and draws the screen anew; the
// directory is read again when reread.
void TakeBack(Editor* e, bool reread) {
  Terminal* t = e->services.terminal;
  t->Resume();
  // The child may have left the mouse in any state, with events counted.
  if (e->mouse.mousePresent) e->mouse.MouseReset();
  t->SetTextAttr(7);
  t->ClearScreen();
  e->screen.DrawScreen(e->view.currentIndex, e->view.Count(), e->line.cursorColumn,
                       int(e->line.editText.size()));
  e->screen.DrawBottomLine(true, !e->pasteBuffer.empty(), e->modified,
                           e->reversePending);
  ShowDirectoryLine(e, reread);
}

// Runs the command interpreter with args; tells whether it started.
bool RunInterpreter(Editor* e, const std::vector<std::string>& args) {
  if (e->services.runner == nullptr) return false;
  return e->services.runner->Run(CommandInterpreter(*e->services.env), args) == kDosOk;
}

// The highlighted file opened with command; nothing for a directory.
void RunFileCommand(Editor* e, const std::string& command) {
  if (e->view.currentIndex >= e->view.Count() || e->view.currentRecord == nullptr ||
      e->view.currentRecord->IsDir)
    return;
  std::string dir = e->view.currentDirectory;
  if (dir.empty()) dir = "./";
  if (dir.back() != '/') dir += '/';
  // The path begins with "/" or ".", so no name can pass for an option.
  const std::string path = dir + e->view.currentRecord->FullName();
  // A blank command would run the file itself.
  const bool blank = command.find_first_not_of(" \t") == std::string::npos;

  HandOver(e, "");
  const bool started = !blank && e->services.runner != nullptr &&
                       e->services.runner->Run(kFileCommandShell,
                                               FileCommandArguments(command, path)) == kDosOk;
  TakeBack(e, false);
  if (!started) Message(e, "Can't load command interpreter/program execution failed.");
  // The list is not read again: descriptions and unsaved changes stay.
  DrawList(e);
  MakeCurrent(e, e->view.currentIndex);
  e->screen.SetEditCursor(e->line.overstrikeMode);
}

}  // namespace

void ReadDriveSettings(Editor* e, const SettingsStore& settings,
                       const std::string& mount_table) {
  BuildDriveTable(e->services.fs, settings, &e->services.drives, mount_table);
}

void ChangeDrive(Editor* e) {
  if (e->modified) AskAndSave(e);
  const char last = std::clamp(e->services.drives.LastLetter(), 'A', 'Z');
  ShowDrivePrompt(e, last);
  const char letter = ReadDriveLetter(e, last);
  if (letter == 0) {
    RefreshIndicators(e, true);
    return;
  }

  const Drive* drive = e->services.drives.Find(letter);
  std::string drive_text = std::string(1, letter) + ":";
  if (drive != nullptr && (letter == 'A' || letter == 'B')) drive_text += '\\';

  const std::string old_directory = e->services.fs->CurrentDirectory();
  if (!old_directory.empty()) e->services.drives.RememberCurrentDirectory(old_directory);
  drive = e->services.drives.Find(letter);
  // A remembered directory that is gone leaves the drive at its root.
  const bool changed =
      drive != nullptr && (e->services.fs->ChangeDirectory(drive->CurrentDir) == kDosOk ||
                           e->services.fs->ChangeDirectory(drive->Root) == kDosOk);
  if (!changed) {
    Message(e, "Drive " + drive_text + " not ready! Drive remains unchanged, press a key.");
    return;
  }

  LoadDirectory(e);
  // A directory that cannot be listed has been named as such; its empty
  // list stays, and writes nothing.
  if (e->view.CurrentList->FindError == kDosOk && HasNoFiles(e)) {
    e->services.fs->ChangeDirectory(old_directory);
    Message(e, "There are no files on drive " + drive_text + ". Press any key.");
    LoadDirectory(e);
  }
  ShowFromTop(e);
}

void ShellOut(Editor* e) {
  if (e->modified) AskAndSave(e);
  HandOver(e, "Type `exit' to return to QUILLET.");
  const bool started = RunInterpreter(e, {});
  TakeBack(e, true);
  if (!started) Message(e, "Can't load command interpreter / program execution failed.");
  LoadDirectory(e);
  ShowFromTop(e);
  e->screen.SetEditCursor(e->line.overstrikeMode);
}

void RunViewer(Editor* e) { RunFileCommand(e, e->screen.viewerCommand); }

void RunEditorCommand(Editor* e) { RunFileCommand(e, e->screen.editorCommand); }

void DeleteFile(Editor* e) {
  if (e->view.currentIndex >= e->view.Count() || e->view.currentRecord == nullptr) return;
  // Edited descriptions are offered for saving before the re-read below
  // drops them.
  if (e->modified) AskAndSave(e);
  const FileRecord* record = e->view.currentRecord;
  const std::string name = record->FullName();
  const std::u32string shown_name = DecodeName(name, ListCodePage(*e));

  Terminal* t = e->services.terminal;
  t->SetForeground(e->screen.colours.statusfg);
  t->SetBackground(e->screen.colours.statusbg);
  t->GoTo(1, e->screen.screenRows);
  t->WriteText(CutToCells(Cp437Chars("Deleting ") + shown_name + U"...",
                          size_t(std::max(e->screen.screenColumns - 1, 0))));
  t->ClearToEndOfRow();
  t->Flush();

  // Directories, the dot entries and write-protected files are not erased.
  const bool protect = record->IsDir || (record->Attr & kAttrReadOnly) != 0;
  if (protect || e->services.fs->Remove(name) != kDosOk)
    Message(e, Cp437Chars("Can't delete ") + shown_name + U"!");

  LoadDirectory(e);
  ShowFromTop(e);
  e->screen.SetEditCursor(e->line.overstrikeMode);
}

}  // namespace kestra
