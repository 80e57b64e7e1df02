#include "editor/load_save.h"

#include <new>

#include "editor/browser.h"
#include "editor/editor.h"
#include "library/description_file.h"
#include "library/fatal_error.h"
#include "library/platform/file_system.h"
#include "library/terminal/terminal.h"
#include "library/text_helpers.h"

namespace kestra {
namespace {

// Where a save writes when it cannot make its backup: a hidden name, so a
// file left by a crash stays out of the list.
constexpr char kScratchName[] = ".descript.new";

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

bool Exists(FileSystem* fs, const std::string& path) {
  FindRecord rec;
  return fs->Stat(path, &rec) == kDosOk;
}

}  // namespace

void LoadDirectory(Editor* e) {
  e->modified = false;
  e->view.currentIndex = 0;
  e->view.topIndex = 0;
  e->view.currentRecord = nullptr;
  const std::string path = ShownPath(e->services.fs);
  e->view.CurrentList.reset();

  e->screen.ShowStatusText("Scanning directory " + path + " ..... please wait.",
                           39 + int(path.size()));

  try {
    e->view.CurrentList = std::make_unique<FileList>(e->services.fs, e->settings.listSettings);
  } catch (const std::bad_alloc&) {
    RaiseError("Unable to allocate FileList");
  }
  FileList* list = e->view.CurrentList.get();
  list->Init(path, "*.*", 0);

  ShowListStatusWarning(e);
  if (list->Count() > 0) {
    e->screen.DrawScreen(0, list->Count(), 1, 0);
    ShowDirectoryLine(e, true);
  }
  ShowDescTooLongWarning(e);
}

void ShowListStatusWarning(Editor* e) {
  const FileList* list = CheckNil(e->view.CurrentList.get());
  if (list->Status != kListTooManyFiles && list->Status != kListOutOfMemory) return;
  ClearListRows(e);
  Message(e, list->Status == kListTooManyFiles
                 ? "Warning! Too many files in directory, description file "
                   "will be truncated! (Key)"
                 : "Warning! Out of memory, description file will be "
                   "truncated! (Key)");
}

void ShowDescTooLongWarning(Editor* e) {
  if (!CheckNil(e->view.CurrentList.get())->DescTooLong) return;
  ClearListRows(e);
  Message(e, "Warning! Some descriptions are too long; they will be "
             "truncated. Press any key.");
}

bool WriteEntryLine(const FileRecord& record, std::string* out) {
  return AppendEntryLine(record, out);
}

std::string BackupName(const std::string& desc_file_name) {
  std::string name = desc_file_name;
  if (name.size() < 3) return name + ".old";
  static const char kFrom[] = "ion";
  static const char kTo[] = "old";
  for (size_t i = 0; i < 3; ++i) {
    char& c = name[name.size() - 3 + i];
    const bool upper = c >= 'A' && c <= 'Z';
    if (LoCase(c) == kFrom[i]) c = upper ? UpCase(kTo[i]) : kTo[i];
  }
  return name;
}

bool SaveDescriptions(Editor* e) {
  FileSystem* fs = e->services.fs;
  FileList* list = CheckNil(e->view.CurrentList.get());

  FreeSpaceInfo space;
  if (fs->FreeSpace(".", &space) == kDosOk &&
      space.FreeBytes < 42ull * uint64_t(list->Count()))
    Message(e, "Probably out of disk space. Nevertheless trying to save DESCRIPT.ION...");
  e->screen.ShowStatusText("Saving descriptions........  please wait.", 41);

  // The file keeps the name it has; a new one is named in lower case.
  std::string name = FindDescriptionFile(fs);
  if (name.empty()) name = list->DescFileName.empty() ? kNewDescFileName : list->DescFileName;
  const std::string backup = BackupName(name);

  const std::string dir = fs->CurrentDirectory();
  DirectoryEntryNames names(fs, dir);
  const std::string text = WriteDescriptionText(
      *list, [&names](std::string_view n) { return names.Exists(n); });

  int permissions = kDefaultPermissions;
  const bool had_file = Exists(fs, name);
  if (had_file && fs->GetPermissions(name, &permissions) != kDosOk)
    permissions = kDefaultPermissions;

  // The old file becomes the backup. When that fails (a backup is left
  // from an earlier save, which this save leaves alone) the new contents
  // go to a scratch file that then replaces the old file in one step, so
  // the old contents stay whole until the new ones are on the disk.
  const bool backed_up = had_file && fs->Rename(name, backup) == kDosOk;
  if (backed_up) fs->SyncDirectory(".");

  bool ok = true;
  if (text.empty()) {
    if (Exists(fs, name) && fs->Remove(name) != kDosOk) ok = false;
  } else if (had_file && !backed_up) {
    WriteFailure failure = WriteFailure::kNone;
    if (fs->WriteFileDurably(kScratchName, text, permissions, &failure) != kDosOk ||
        fs->ReplaceFile(kScratchName, name) != kDosOk) {
      ok = false;
      if (failure != WriteFailure::kCreate) fs->Remove(kScratchName);
    }
  } else {
    WriteFailure failure = WriteFailure::kNone;
    if (fs->WriteFileDurably(name, text, permissions, &failure) != kDosOk) {
      ok = false;
      // A partly written file goes, so that the old one returns under its
      // name.
      if (backed_up && failure != WriteFailure::kCreate) fs->Remove(name);
    }
  }
  if (!ok) {
    if (backed_up) fs->Rename(backup, name);
    fs->SyncDirectory(".");
    Message(e, "Unable to write DESCRIPT.ION !");
    return false;
  }
  // The new file's entry reaches the disk before the backup goes.
  fs->SyncDirectory(".");
  list->DescFileName = text.empty() ? std::string() : name;
  e->modified = false;
  e->screen.DrawBottomLine(true, !e->pasteBuffer.empty(), false, false);
  if (backed_up) {
    fs->Remove(backup);
    fs->SyncDirectory(".");
  }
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
