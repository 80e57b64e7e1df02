/*
 * Builds the finder's fixed texts as lists of lines. The banner line is shared by the usage text
 * and the listing header. The header names the patterns, then the path or the drive mode, then any
 * description search or attribute filter. The message for too many filenames takes its limit from
 * kMaxPatterns.
 */
#include "finder/usage.h"

#include "library/program/version.h"

namespace kestra {

std::string TrakkaBannerLine() {
  return std::string("TRAKKA ") + kVersion + "  " + kCopyright;
}

std::vector<std::string> UsageLines() {
  return {
      "",
      TrakkaBannerLine(),
      "",
      "This program is free software. It comes with no warranty; use it at",
      "your own risk.",
      "",
      "usage: TRAKKA [-a:[-]rash][-zx][-s][-b][-ddesc][-f][-m:nn][-?] "
      "[start dir/]{filenames}",
      "",
      " -a:rash search for files with these attributes set.",
      " -zx     archive type x, x is one of the following:",
      "           : all archives",
      "         - : no  archives",
      "         a : add ARJ archives.",
      "         l : add LZH archives.",
      "         z : add ZIP archives.",
      " -s      scan only subdirectories of given path `start-dir'",
      " -b      bare listing (omits size, date, and descriptions)",
      " -n      no descriptions from FILE_ID.DIZ inside archives",
      " -ddesc  list files with description desc",
      " -f      scan all drives (floppy drives included)",
      " -x      scan all fixed drives",
      " -m:nn   set right margin to nn",
      " -p      page output",
      " -?      this help display.",
  };
}

std::vector<std::string> HeaderLines(const FinderOptions& opts) {
  std::vector<std::string> lines = {
      TrakkaBannerLine(),
      "",
      "This program is free software. It comes with no warranty;",
      "use it at your own risk.",
      "",
  };
  // With several patterns the label is "Filenames = ", one character longer than "Filename  = ".
  // So the path label gets an extra space to keep the "=" aligned: "Path      = /" for two
  // patterns, "Path     = /home/u/" for one.
  const bool several = opts.Patterns.size() > 1;
  std::string names = several ? "Filenames = " : "Filename  = ";
  for (size_t i = 0; i < opts.Patterns.size(); ++i) {
    if (i > 0) names += ", ";
    names += opts.Patterns[i];
  }
  // The joined names end with a full stop, so the pattern *.* alone gives "Filename  = *.*.".
  lines.push_back(names + ".");
  // AllDrives is tested first, so it wins when FixedDrives is also set. Either mode replaces the
  // path line at the same index.
  if (opts.AllDrives) {
    lines.push_back("Scanning all drives.");
  } else if (opts.FixedDrives) {
    lines.push_back("Scanning fixed drives.");
  } else {
    lines.push_back(std::string("Path     ") + (several ? " " : "") + "= " +
                    opts.StartDir);
  }
  if (!opts.DescSearch.empty())
    lines.push_back("Searching for descriptions containing the string '" +
                    opts.DescSearch + "'");
  // AttrFilter alone decides whether the line appears; AttrText is shown as given, e.g.
  // "Attributes= r..a".
  if (opts.AttrFilter) lines.push_back("Attributes= " + opts.AttrText);
  return lines;
}

std::string TooManyFilenamesMessage() {
  return "Too many filenames: at most " + std::to_string(kMaxPatterns) +
         " may be given.";
}

}  // namespace kestra
