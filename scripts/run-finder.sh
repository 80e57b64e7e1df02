#!/usr/bin/env bash
# Builds the programs (Release, in build/) and runs the finder on the
# bundled sample directory (it only reads it): entries, descriptions, the
# members of its ZIP, ARJ and LZH archives, headings and totals.
# Arguments go to trakka after -s, so
#   scripts/run-finder.sh -dgames     scripts/run-finder.sh '*.zip'
# narrow the search.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target quillet trakka >/dev/null
cd sample
exec ../build/bin/trakka -s "$@"
