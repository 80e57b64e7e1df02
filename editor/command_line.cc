#include "editor/command_line.h"

#include "library/text/text_helpers.h"

namespace kestra {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  for (const std::string& a : args) {
    if (a == "--help") cl.printUsage = true;
    if (a == "--version") cl.printVersion = true;
  }
  if (args.empty()) return cl;
  for (size_t i = 0; i < args.size() && i < 2; ++i) {
    const std::string p = CutTo(args[i], 8);
    if (p.empty() || p[0] != '-') continue;
    const char second = p.size() > 1 ? p[1] : '\0';
    if (!cl.help && (second == 'h' || second == 'H' || second == '?')) cl.help = true;
    if (!cl.mono && (second == 'm' || second == 'M')) cl.mono = true;
    if (!cl.dontAsk && UpperCopy(p.substr(1)) == "DONTASK") cl.dontAsk = true;
  }
  const std::string& last = args.back();
  if (!last.empty() && last[0] != '-') cl.path = last;
  return cl;
}

std::string UsageText() {
  return "usage: quillet [-help] [-mono] [-dontask] [path]\n"
         "  -help     show the help screen before the first directory\n"
         "  -mono     use the monochrome colours\n"
         "  -dontask  save without asking first\n"
         "  path      the directory to start in (default: the current one)\n"
         "  --help    print this text; --version prints the version\n";
}

}  // namespace kestra
