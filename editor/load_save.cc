#include "editor/load_save.h"

#include <new>
#include <string>
#include <vector>

#include "editor/browser.h"
#include "editor/desc_chars.h"
#include "editor/editor.h"
#include "library/descriptions/description_file.h"
#include "library/program/fatal_error.h"
#include "library/descriptions/list_warnings.h"
#include "library/platform/file_system.h"
#include "library/listing/row_text.h"
#include "library/terminal/terminal.h"
#include "library/text/cell_text.h"
#include "library/text/text_codec.h"
#include "library/text/text_helpers.h"

namespace kestra {
namespace {

// The current directory as messages show it: without its trailing "/",
// except for the root.
std::string ShownPath(FileSystem* fs) {
  std::string path = fs->CurrentDirectory();
  // A current directory that was removed cannot be named; "." then makes
  // the scan fail as for a drive that is not ready.
  if (path.empty()) return ".";
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

void ClearListRows(Editor* e) {
  Terminal* t = e->services.terminal;
  t->SetForeground(e->screen.colours.normfg);
  t->SetBackground(e->screen.colours.normbg);
  for (int row = 3; row <= e->screen.screenRows - 1; ++row) {
    t->GoTo(1, row);
    t->ClearToEndOfRow();
  }
}

void Message(Editor* e, const std::string& text) {
  e->screen.ShowMessage(text, !e->pasteBuffer.empty(), e->modified);
}

void Message(Editor* e, const std::u32string& text) {
  e->screen.ShowMessage(text, !e->pasteBuffer.empty(), e->modified);
}

bool Exists(FileSystem* fs, const std::string& path) {
  FindRecord rec;
  return fs->Stat(path, &rec) == kDosOk;
}

}  // namespace

void LoadDirectory(Editor* e, ListingError on_error) {
  e->modified = false;
  e->view.currentIndex = 0;
  e->view.topIndex = 0;
  e->view.currentRecord = nullptr;
  const std::string path = ShownPath(e->services.fs);
  e->view.CurrentList.reset();

  const std::u32string shown_path = DecodeName(path, ListCodePage(*e));
  e->screen.ShowStatusText(Cp437Chars("Scanning directory ") + shown_path +
                               Cp437Chars(" ..... please wait."),
                           39 + int(CellWidth(shown_path)));

  try {
    e->view.CurrentList = std::make_unique<FileList>(e->services.fs, e->settings.listSettings);
  } catch (const std::bad_alloc&) {
    RaiseError("Unable to allocate FileList");
  }
  FileList* list = e->view.CurrentList.get();
  list->Init(path, "*.*", 0);

  if (list->FindError != kDosOk && on_error == ListingError::kShow) {
    // The list is empty because nothing could be read, which the screen
    // says: the directory's own (empty) rows, and the message.
    e->screen.DrawScreen(0, 0, 1, 0);
    ShowDirectoryLine(e, true);
    Message(e, "Unable to read directory !");
  }
  ShowListStatusWarning(e);
  if (list->Count() > 0) {
    e->screen.DrawScreen(0, list->Count(), 1, 0);
    ShowDirectoryLine(e, true);
  }
  ShowDescTooLongWarning(e);
  ShowDescFileState(e);
}

void ShowDescFileState(Editor* e) {
  const FileList* list = CheckNil(e->view.CurrentList.get());
  if (list->DescFile().unreadable) {
    Message(e, "Unable to read DESCRIPT.ION !");
  } else if (list->DescFile().from_backup) {
    // The backup of a save cut short: the next save writes it back as
    // the description file.
    e->modified = true;
    Message(e, "Descriptions restored from DESCRIPT.OLD");
  }
}

void ShowListStatusWarning(Editor* e) {
  const FileList* list = CheckNil(e->view.CurrentList.get());
  if (list->Status != kListTooManyFiles && list->Status != kListOutOfMemory) return;
  ClearListRows(e);
  Message(e, std::string(list->Status == kListTooManyFiles ? kTooManyFilesWarning
                                                           : kOutOfMemoryWarning) +
                 " (Key)");
}

void ShowDescTooLongWarning(Editor* e) {
  if (!CheckNil(e->view.CurrentList.get())->DescFile().too_long) return;
  ClearListRows(e);
  Message(e, std::string(kDescTooLongWarning) + " Press any key.");
}

namespace {

// The message that names the entries whose descriptions no line can carry.
// A long name is cut so that the message keeps to its row.
std::u32string UnwritableMessage(const std::vector<std::string>& names,
                                 const CodePage& page) {
  const std::u32string shown =
      U"\"" + ShortenToCells(DecodeName(names.front(), page), 24) + U"\"";
  if (names.size() == 1)
    return Cp437Chars("Description not saved: no line can hold the name ") + shown;
  return Cp437Chars("Descriptions not saved: no line can hold ") + shown +
         Cp437Chars(" and " + std::to_string(names.size() - 1) + " more");
}

// Asks whether the description file name, changed on disk since the load,
// is to be overwritten; only Y says yes.
bool AskOverwriteChanged(Editor* e, const std::string& name) {
  const std::string question =
      name + " was changed by another program. Overwrite it (Y/N)?";
  const auto ask = [e, &question]() {
    e->screen.ShowStatusText(question, int(question.size()));
  };
  ask();
  Terminal* t = e->services.terminal;
  char answer = 'N';
  for (;;) {
    e->screen.TakeResize(ask);
    if (t->InputEnded()) break;  // nobody is left to say yes
    if (t->KeyWaiting()) {
      answer = UpCase(char(e->screen.ReadKeyCode() & 0xFF)) == 'Y' ? 'Y' : 'N';
      break;
    }
    // A click is not a yes.
    if (e->mouse.mousePresent &&
        (e->mouse.ReadButtonReleases(0) > 0 || e->mouse.ReadButtonReleases(1) > 0))
      break;
    t->Flush();
    t->WaitForInput();
  }
  t->Write(std::string(" ") + answer);
  t->Flush();
  return answer == 'Y';
}

// The description file on disk that differs from the one the load read:
// current (the file there now, empty when there is none) when the load
// found no file or another one, or when its size, time or inode changed
// since. Empty when the save may go ahead unasked.
std::string ChangedDescriptionFile(FileSystem* fs, const FileList& list,
                                   const std::string& current) {
  if (current.empty()) return std::string();  // nothing there to overwrite
  const bool loaded_file = !list.DescFile().name.empty() && !list.DescFile().from_backup;
  if (!loaded_file || current != list.DescFile().name) return current;
  FileIdentity now;
  if (fs->Identify(current, &now) != kDosOk || !(now == list.DescFile().identity))
    return current;
  return std::string();
}

// Removes every backup of the description file: backup, and every other
// case of its name among names (the directory as the save found it).
void RemoveBackups(FileSystem* fs, const std::string& backup,
                   const std::vector<std::string>& names) {
  if (Exists(fs, backup)) fs->Remove(backup);
  for (const std::string& other : BackupFiles(fs, names))
    if (other != backup) fs->Remove(other);
}

}  // namespace

bool SaveDescriptions(Editor* e) {
  FileSystem* fs = e->services.fs;
  FileList* list = CheckNil(e->view.CurrentList.get());

  // A description file that could not be read would lose every line it
  // holds, and a directory that could not be listed gives a list that
  // says nothing of what is there: neither is ever written over.
  if (list->DescFile().unreadable || list->FindError != kDosOk) {
    Message(e, "Unable to write DESCRIPT.ION !");
    return false;
  }

  // One listing of the directory tells which description file is there
  // now and which entries the lines of unlisted names still describe.
  DirectoryEntryNames names(fs, fs->CurrentDirectory());
  // Only the file the load read is replaced, and only as it was then.
  const std::string current = FindDescriptionFile(fs, names.Names());
  const std::string changed = ChangedDescriptionFile(fs, *list, current);
  if (!changed.empty() && !AskOverwriteChanged(e, changed)) {
    e->screen.DrawBottomLine(true, !e->pasteBuffer.empty(), e->modified, false);
    return false;
  }

  FreeSpaceInfo space;
  if (fs->FreeSpace(".", &space) == kDosOk &&
      space.FreeBytes < 42ull * uint64_t(list->Count()))
    Message(e, "Probably out of disk space. Nevertheless trying to save DESCRIPT.ION...");
  e->screen.ShowStatusText("Saving descriptions........  please wait.", 41);

  // The file keeps the name it has; descriptions restored from a backup
  // go back under the backup's case of the name; a new file is named in
  // lower case.
  std::string name = current;
  if (name.empty()) {
    if (list->DescFile().from_backup)
      name = NameFromBackup(list->DescFile().name);
    else
      name = list->DescFile().name.empty() ? kNewDescFileName : list->DescFile().name;
  }
  const std::string backup = BackupName(name);

  std::vector<std::string> unwritable;
  const std::string text = WriteDescriptionText(
      *list, [&names](std::string_view n) { return names.Exists(n); }, &unwritable);

  // The old file stays the description file, or the backup holds it,
  // until the new one is whole on the disk.
  FileIdentity written;
  int code = kDosOk;
  if (text.empty()) {
    if (Exists(fs, name)) code = fs->Remove(name);
  } else {
    WriteFailure failure = WriteFailure::kNone;
    code = fs->ReplaceWithBackup(name, backup, text, &written, &failure);
  }
  if (code != kDosOk) {
    fs->SyncDirectory(".");
    Message(e, "Unable to write DESCRIPT.ION !");
    return false;
  }
  // The new file's entry reaches the disk before backups under other
  // spellings go.
  fs->SyncDirectory(".");
  RemoveBackups(fs, backup, names.Names());
  fs->SyncDirectory(".");
  DescriptionFile& file = list->OwnDescFile();
  file.name = text.empty() ? std::string() : name;
  file.from_backup = false;
  file.identity = written;
  // The list now stands for the file written: a byte order mark the save
  // put in front (a file made UTF-8 by the setting, first written with
  // more than ASCII) is kept as found from now on, as after a reload.
  if (!text.empty() && file.form == FileForm::kBytes && !file.has_bom &&
      std::string_view(text).substr(0, 3) == kUtf8Bom) {
    file.has_bom = true;
    file.encoding_basis = EncodingBasis::kMark;
  }
  // A description that no line could carry is still only in the list.
  e->modified = !unwritable.empty();
  e->screen.DrawBottomLine(true, !e->pasteBuffer.empty(), e->modified, false);
  if (!unwritable.empty()) Message(e, UnwritableMessage(unwritable, ListCodePage(*e)));
  return true;
}

void AskAndSave(Editor* e) {
  if (!e->settings.askBeforeSaving) {
    SaveDescriptions(e);
    return;
  }
  const auto ask = [e]() {
    e->screen.ShowStatusText(
        "Descriptions have been edited. Shall they be saved (Y/N) ?", 58);
  };
  ask();
  Terminal* t = e->services.terminal;
  char answer = ' ';
  while (answer != 'Y' && answer != 'N') {
    e->screen.TakeResize(ask);
    // Nobody is left to answer: nothing is written unasked.
    if (t->InputEnded()) {
      answer = 'N';
      break;
    }
    if (t->KeyWaiting()) {
      answer = UpCase(char(e->screen.ReadKeyCode() & 0xFF));
      continue;
    }
    if (e->mouse.mousePresent) {
      if (e->mouse.ReadButtonReleases(0) > 0) answer = 'Y';
      if (e->mouse.ReadButtonReleases(1) > 0) answer = 'N';
      if (answer == 'Y' || answer == 'N') break;
    }
    t->Flush();
    t->WaitForInput();
  }
  t->Write(std::string(" ") + answer);
  t->Flush();
  if (answer == 'Y') SaveDescriptions(e);
}

}  // namespace kestra
