#!/usr/bin/env bash
# Measures how far the finder stands above the least its work can cost on
# this machine. Two small C programs (scripts/floor/) make only the system
# calls a walk or a ZIP header walk must make, and format nothing:
#   - walk_floor: getdents, open and close of every directory, a path line
#     per entry; optionally open, a 4 KiB read and close of every file
#     named .zip; on 1 or 2 threads;
#   - zip_floor: open, a 4 KiB read, a read per local header of about its
#     length, close.
# Each row is the median of pairwise ratios of alternating runs (the ratio
# script), on the trees that walk-ratios and zip-ratios make. Run it on an
# idle machine; read the rows as "A costs this many times B".
#
# Usage: scripts/bench-floor.sh [BINDIR] [BENCHDIR] [RUNS]
#   BINDIR defaults to build/bin (a Release build), BENCHDIR to
#   /work/shared/bench (gen-tree, zip-ratios, ratio), RUNS to 11.
set -euo pipefail
BINDIR=$(cd "${1:-build/bin}" && pwd)
BENCH=$(cd "${2:-/work/shared/bench}" && pwd)
RUNS=${3:-11}
HERE=$(cd "$(dirname "$0")" && pwd)
T=$BINDIR/trakka
[ -x "$T" ] || { echo "no trakka in $BINDIR" >&2; exit 1; }
TREE=/tmp/kestra-bench/tree
ZIPS=/tmp/kestra-bench/zips

W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
cc -O2 -pthread -o "$W/walk_floor" "$HERE/floor/walk_floor.c"
cc -O2 -o "$W/zip_floor" "$HERE/floor/zip_floor.c"
printf '[DateAndTimeFormats]\r\ndateformat=yymmdd\r\n' > "$W/KESTRA.INI"
export KESTRA=$W

"$BENCH/gen-tree" "$TREE"
[ -f "$ZIPS/.done" ] || "$BENCH/zip-ratios" "$BINDIR" "$ZIPS" > /dev/null

row() {  # label, command A, command B
  printf '%-52s %s\n' "$1" "$("$BENCH/ratio" -n "$RUNS" -- "$2" "$3" | tail -n 1)"
}
F=$W/walk_floor
cd "$TREE"
echo "warm walk of $TREE (A/B, median of $RUNS pairs):"
row "floor, 1 thread / find -xdev" "$F . 1 0 >/dev/null" "find . -xdev >/dev/null"
row "floor, 2 threads / find -xdev" "$F . 2 0 >/dev/null" "find . -xdev >/dev/null"
row "trakka -s -b -z- / floor, 1 thread" "$T -s -b -z- >/dev/null" "$F . 1 0 >/dev/null"
row "floor with .zip opens, 1 thread / find -xdev" "$F . 1 1 >/dev/null" "find . -xdev >/dev/null"
row "floor with .zip opens, 2 threads / find -xdev" "$F . 2 1 >/dev/null" "find . -xdev >/dev/null"
row "trakka -s -b / floor with .zip opens, 1 thread" "$T -s -b >/dev/null" "$F . 1 1 >/dev/null"
row "trakka -s -b -dfindme2 / floor with .zip opens" "$T -s -b -dfindme2 >/dev/null" "$F . 1 1 >/dev/null"
cd "$ZIPS"
echo "ZIP listing of $ZIPS (A/B, median of $RUNS pairs):"
row "zip_floor / unzip -l" "$W/zip_floor games/*.zip >/dev/null" "unzip -l 'games/*.zip' >/dev/null"
row "trakka -s 'm*.dat' / zip_floor" "$T -s 'm*.dat' >/dev/null" "$W/zip_floor games/*.zip >/dev/null"
