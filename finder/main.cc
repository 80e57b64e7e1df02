// trakka: the command-line finder.
#include <string>
#include <vector>

#include "finder/trakka.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  // With argc 0 there is no argv[0], so the name trakka is used; args leaves out the program name.
  return kestra::RunTrakka(argc > 0 ? argv[0] : "trakka", args);
}
