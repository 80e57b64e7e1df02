// The editor's state in its parts: the services it reaches the outside
// world through, the settings read at start, the list view, the line
// being edited, and the little the session keeps besides.
#ifndef KESTRA_EDITOR_EDITOR_H_
#define KESTRA_EDITOR_EDITOR_H_

#include <memory>
#include <string>

#include "editor/edit_line.h"
#include "library/descriptions/file_list.h"
#include "library/listing/formats.h"
#include "library/settings/list_settings.h"
#include "library/terminal/mouse.h"
#include "library/platform/drives.h"
#include "library/terminal/screen.h"

namespace kestra {

class Environment;
class FileSystem;
class ProcessRunner;
class Terminal;

/// The outside world: the terminal, the file system, the environment,
/// the child programs and the drives.
struct EditorServices {
  EditorServices(Terminal* terminal, FileSystem* fs, const Environment* env)
      : terminal(terminal), fs(fs), env(env) {}

  Terminal* terminal;
  FileSystem* fs;
  const Environment* env;
  /// Starts the shell, viewer and editor; none means they cannot start.
  ProcessRunner* runner = nullptr;
  /// The drive letters and each drive's remembered current directory.
  DriveTable drives;
};

/// What the settings and the command line decide at start; fixed after.
struct EditorSettings {
  /// Formats start from the locale's country information; tests turn
  /// this off to get the built-in formats whatever the environment.
  bool useLocale = true;
  Formats formats;
  ListSettings listSettings;
  bool askBeforeSaving = true;
  /// A blank followed by the word delimiters of the settings.
  std::string wordDelimiters;
  bool pasteMovesToNextIndex = true;
};

/// The list on the screen: the directory, its entries, the bar's place,
/// and how a row is laid out for the screen's width.
struct ListView {
  std::unique_ptr<FileList> CurrentList;
  /// The directory shown, ending in "/".
  std::string currentDirectory;
  int currentIndex = 0;
  int topIndex = 0;
  FileRecord* currentRecord = nullptr;

  // Row geometry.
  int descStartColumn = 38;
  int descWindowWidth = 42;
  /// The row laid out in characters: name, size, date, time and the
  /// description window of descWindowWidth (the layout of plain rows).
  std::string RowTemplate = "%-12s %s %s %s %-42s";

  /// The number of entries (0 without a list).
  int Count() const { return CurrentList ? CurrentList->Count() : 0; }
};

/// Everything the editor keeps while it runs.
struct Editor {
  Editor(Terminal* terminal, FileSystem* fs, const Environment* env)
      : services(terminal, fs, env), mouse(terminal), screen(terminal, &mouse) {}

  EditorServices services;
  Mouse mouse;
  Screen screen;
  EditorSettings settings;
  ListView view;
  EditLine line;

  /// Descriptions changed since the last load or save.
  bool modified = false;
  /// The buffer of copied, moved and cut text, as characters: pasted
  /// into a file of another encoding it loses what that file cannot hold.
  std::u32string pasteBuffer;
  /// Ctrl-R was pressed: the next sort key sorts in reverse.
  bool reversePending = false;
  /// The exit key asks to end in the directory the editor started in.
  bool returnToStartDirectory = false;
};

}  // namespace kestra

#endif  // KESTRA_EDITOR_EDITOR_H_
