#!/usr/bin/env bash
# Builds the programs (Release, in build/) and starts the editor on a copy
# of the bundled sample directory, so the repository itself is never
# edited.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target quillet trakka >/dev/null
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kestra-sample.XXXXXX")
cp -a sample/. "$scratch/"
echo "Sample copied to $scratch"
cd "$scratch"
exec "$OLDPWD/build/bin/quillet" "$@"
