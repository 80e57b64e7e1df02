// The editor's state: the library parts it drives, its settings, the
// current list and the browser's position in it.
#ifndef KESTRA_EDITOR_EDITOR_H_
#define KESTRA_EDITOR_EDITOR_H_

#include <memory>
#include <string>
#include <vector>

#include "library/file_list.h"
#include "library/formats.h"
#include "library/list_settings.h"
#include "library/mouse.h"
#include "library/platform/drives.h"
#include "library/screen.h"

namespace kestra {

class Environment;
class FileSystem;
class ProcessRunner;
class Terminal;

/// Everything the editor keeps while it runs.
struct Editor {
  Editor(Terminal* terminal, FileSystem* fs, const Environment* env)
      : terminal(terminal), fs(fs), env(env), mouse(terminal),
        screen(terminal, &mouse) {}

  Terminal* terminal;
  FileSystem* fs;
  const Environment* env;
  Mouse mouse;
  Screen screen;
  Formats formats;
  ListSettings listSettings;
  std::unique_ptr<FileList> CurrentList;
  /// Starts the shell, viewer and editor; none means they cannot start.
  ProcessRunner* runner = nullptr;
  /// The drive letters and each drive's remembered current directory.
  DriveTable drives;

  /// Formats start from the locale's country information; tests turn
  /// this off to get the built-in formats whatever the environment.
  bool use_locale = true;

  // Start-up and options.
  std::string startDirectory;
  std::string pathArgument;
  int startDirectoryResult = 0;
  bool showHelpAtStart = false;
  bool askBeforeSaving = true;
  bool returnToStartDirectory = false;
  std::string wordDelimiters;
  bool pasteMovesToNextIndex = true;
  bool overstrikeMode = true;

  // Row geometry.
  int descStartColumn = 38;
  int descWindowWidth = 42;
  std::string RowTemplate;

  // Editing state.
  bool modified = false;
  std::string pasteBuffer;

  // Browser state.
  int currentIndex = 0;
  int topIndex = 0;
  FileRecord* currentRecord = nullptr;
  std::string editText;
  int cursorColumn = 1;
  int markAnchor = 1;
  bool marking = false;
  bool reversePending = false;
  std::string currentDirectory;

  /// How often DrawRow drew each screen row (index = row), so that tests
  /// can see which rows a key redrew; bounded by the screen's rows.
  std::vector<int> rowDraws;
};

}  // namespace kestra

#endif  // KESTRA_EDITOR_EDITOR_H_
