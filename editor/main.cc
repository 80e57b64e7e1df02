// quillet: the full-screen description editor.
#include <langinfo.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "editor/command_line.h"
#include "editor/editor.h"
#include "editor/startup.h"
#include "library/platform/environment.h"
#include "library/platform/process.h"
#include "library/platform/real_file_system.h"
#include "library/terminal/ncurses_terminal.h"
#include "library/terminal/terminal_guard.h"
#include "library/program/version.h"

int main(int argc, char** argv) {
  using namespace kestra;
  std::vector<std::string> args(argv + 1, argv + argc);
  const CommandLine cl = ParseCommandLine(args);
  if (cl.printUsage) {
    fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (cl.printVersion) {
    for (const std::string& line : VersionLines("quillet")) printf("%s\n", line.c_str());
    return 0;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    fputs("quillet: needs a terminal on standard input and output\n", stderr);
    return 1;
  }

  // The screen speaks UTF-8: the locale's character set when it is UTF-8,
  // else C.UTF-8. Dates and numbers take the locale on their own.
  setlocale(LC_CTYPE, "");
  if (strcmp(nl_langinfo(CODESET), "UTF-8") != 0) setlocale(LC_CTYPE, "C.UTF-8");

  // The guard saves the terminal before anything changes it.
  InstallTerminalGuard(STDOUT_FILENO);
  NcursesTerminal terminal;
  if (!terminal.Start()) {
    RestoreTerminal();
    fputs("quillet: cannot use this terminal (is TERM set?)\n", stderr);
    return 1;
  }
  RealFileSystem fs;
  RealEnvironment env(argc > 0 ? argv[0] : "");
  Editor editor(&terminal, &fs, &env);
  // A child program stopped by Ctrl-Z stops the editor too, with the
  // terminal as it was found, so the user's shell gets a sane terminal and
  // the editor draws nothing over the child when both go on.
  RealProcessRunner runner([] {
    ResetTerminal();
    RealProcessRunner::StopThisProgram();
  });
  editor.services.runner = &runner;
  const int status = RunEditor(&editor, cl);
  terminal.End();
  for (const std::string& line : ExitBanner()) printf("%s\n", line.c_str());
  return status;
}
