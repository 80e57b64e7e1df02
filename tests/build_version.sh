# The suite's version as a build tree has it, for tests that compare what
# the programs print (sourced, not run).
# Usage: source tests/build_version.sh; version=$(build_version BINDIR)
# It is read from the version header the build generates from the project
# version, beside BINDIR; a tree without one gives nothing.
build_version() {
  local header=$1/../generated/library/program/version_number.h
  [ -f "$header" ] || return 1
  sed -n 's/^#define KESTRA_VERSION_STRING "\(.*\)"$/\1/p' "$header"
}
