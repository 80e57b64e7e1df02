#!/usr/bin/env bash
# Builds everything in build/ (warnings as errors) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRA_WERROR=ON >/dev/null
ninja -C build
ctest --test-dir build --output-on-failure -j2
