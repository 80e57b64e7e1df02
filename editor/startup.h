// The editor's main body: start-up in its fixed order, the browser, and
// the exit steps.
#ifndef KESTRA_EDITOR_STARTUP_H_
#define KESTRA_EDITOR_STARTUP_H_

#include <string>
#include <vector>

namespace kestra {

struct CommandLine;
struct Editor;

/// The built-in word delimiters: , . ( ) ; : - ! ? / [ ] { } + * = ' ` "
/// @ % & $ _ and the code page 437 pound sign.
extern const char kDefaultDelimiters[];

/// Computes descStartColumn, descWindowWidth and RowTemplate from the date
/// and time patterns and the screen width.
void ComputeRowGeometry(Editor* e);

/// Start-up from the options on: library start-up, the settings, the
/// first screen, the help screen when asked for, the start directory and
/// the first load. Tells whether the browser is to run (false when the
/// first directory could not be read).
bool StartEditor(Editor* e, const CommandLine& cl);

/// The exit steps up to the cleared screen: the list goes, the editor
/// returns to start_directory when the exit key asked for it, the mouse
/// and the cursor are put back.
void FinishEditor(Editor* e, const std::string& start_directory);

/// Runs the editor: start-up from the start directory on, the first load,
/// the browser, and the exit steps up to the cleared screen. Returns the
/// exit status (0).
int RunEditor(Editor* e, const CommandLine& cl);

/// The lines printed after the screen is cleared at exit.
std::vector<std::string> ExitBanner();

}  // namespace kestra

#endif  // KESTRA_EDITOR_STARTUP_H_
