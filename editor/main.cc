// quillet: the full-screen description editor. For now it prints its
// banner; the editor itself comes with the terminal layer.
#include <cstdio>

#include "library/version.h"

int main() {
  std::printf("QUILLET %s  %s\n", kestra::kVersion, kestra::kCopyright);
  return 0;
}
