#!/usr/bin/env bash
# Builds everything in build-debug/ (Debug, warnings as errors) and runs
# every test there; the end-to-end tests run that tree's programs. The
# Release programs of scripts/run-editor.sh keep build/ to themselves.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset debug >/dev/null
cmake --build --preset debug
ctest --preset debug
