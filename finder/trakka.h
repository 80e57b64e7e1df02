// The finder's main body: start-up, command line, header, search, totals
// and the one place where every run ends.
#ifndef KESTRA_FINDER_TRAKKA_H_
#define KESTRA_FINDER_TRAKKA_H_

#include <string>
#include <vector>

namespace kestra {

/// Runs the finder with the command-line arguments args (without the
/// program name) and gives the exit status. argv0 helps find the program's
/// own directory. Output goes to standard output.
int RunTrakka(const std::string& argv0, const std::vector<std::string>& args);

}  // namespace kestra

#endif  // KESTRA_FINDER_TRAKKA_H_
