// The editor's command line: options beginning with "-", and a path.
#ifndef KESTRA_EDITOR_COMMAND_LINE_H_
#define KESTRA_EDITOR_COMMAND_LINE_H_

#include <string>
#include <vector>

namespace kestra {

/// What the command line asks for.
struct CommandLine {
  bool printUsage = false;    ///< --help: print the usage text and end
  bool printVersion = false;  ///< --version: print the version and end
  bool help = false;           ///< -help, -h..., -?: help screen at start
  bool mono = false;           ///< -mono: monochrome colours
  bool dontAsk = false;       ///< -dontask: save without asking
  std::string path;            ///< directory to start in, or empty
};

/// Reads the parameters (without the program name). Only the first two
/// are examined for options, each cut to 8 characters; the last one is
/// the path when it does not begin with "-".
CommandLine ParseCommandLine(const std::vector<std::string>& args);

/// The text --help prints.
std::string UsageText();

}  // namespace kestra

#endif  // KESTRA_EDITOR_COMMAND_LINE_H_
