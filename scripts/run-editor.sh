#!/usr/bin/env bash
# Builds the suite and starts the editor on a copy of the bundled sample
# directory, so the repository itself is never edited.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build quillet trakka >/dev/null
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kestra-sample.XXXXXX")
cp -a sample/. "$scratch/"
echo "Sample copied to $scratch"
cd "$scratch"
exec "$OLDPWD/build/bin/quillet" "$@"
