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

/// Runs the editor: start-up from the start directory on, the first load,
/// the browser, and the exit steps up to the cleared screen. Returns the
/// exit status (0).
int RunEditor(Editor* e, const CommandLine& cl);

/// The lines printed after the screen is cleared at exit.
std::vector<std::string> ExitBanner();

}  // namespace kestra

#endif  // KESTRA_EDITOR_STARTUP_H_
