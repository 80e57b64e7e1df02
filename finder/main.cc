// trakka: the command-line finder. For now it prints its banner; the walk
// and the listing come next.
#include <cstdio>

#include "library/version.h"

int main() {
  std::printf("TRAKKA %s  %s\n", kestra::kVersion, kestra::kCopyright);
  return 0;
}
