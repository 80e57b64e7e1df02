#!/usr/bin/env bash
# Measures what reading archives' FILE_ID.DIZ costs the finder, as ratios
# of alternating runs (the shared bench's `ratio`), each against the same
# run with -n (no FILE_ID.DIZ reading):
#   1. a directory of 1,000 small ZIP archives, each with a deflated
#      FILE_ID.DIZ and four other members, listed whole (`trakka -s`);
#   2. the gen-tree tree (12,500 files named .zip that are no archives,
#      each opened to find it holds no FILE_ID.DIZ), searched for a
#      description text (`trakka -s -b -dfindme2`), when TREE is given.
#
# Usage: scripts/bench-diz.sh [BINDIR] [TREE]
#   BINDIR defaults to build/bin; build it in Release for real numbers.
#   RATIO (environment) is the alternating-runs script, by default
#   ../shared/bench/ratio beside the repository; RUNS its run count (11).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
BINDIR=${1:-build/bin}
TREE=${2:-}
TRAKKA=$(cd "$BINDIR" && pwd)/trakka
RATIO=${RATIO:-$here/../../shared/bench/ratio}
RUNS=${RUNS:-11}
[ -x "$TRAKKA" ] || { echo "no trakka in $BINDIR" >&2; exit 1; }
[ -x "$RATIO" ] || { echo "no ratio script at $RATIO (set RATIO)" >&2; exit 1; }

T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
mkdir -p "$T/ini" "$T/home" "$T/diz"
printf '[DateAndTimeFormats]\ndateformat=ddmmyy\ntimeformat=24\n' > "$T/ini/KESTRA.INI"
export KESTRA=$T/ini HOME=$T/home XDG_CONFIG_HOME=$T/home/.config LC_ALL=C

python3 - "$T/diz" <<'PY'
import os, random, sys, zipfile
root = sys.argv[1]
rnd = random.Random(23)
for n in range(1000):
    with zipfile.ZipFile(os.path.join(root, "p%04d.zip" % n), "w",
                         zipfile.ZIP_DEFLATED) as z:
        lines = ["Program %d v1.%d" % (n, n % 10),
                 "A small tool of the collection, number %d." % n,
                 "Shareware, registration %d." % rnd.randrange(10, 99)]
        z.writestr("FILE_ID.DIZ", "\r\n".join(lines) + "\r\n")
        z.writestr("PROG%d.EXE" % n, bytes(rnd.randrange(256) for _ in range(3000)))
        z.writestr("README.TXT", ("Read me %d\r\n" % n) * 40)
        z.writestr("ORDER.FRM", "Name:\r\nAddress:\r\n" * 10)
        z.writestr("WHATSNEW.TXT", "Fixed things.\r\n" * 20)
PY

row() {  # label, command with -n added for B
  printf '%-44s %s\n' "$1" "$("$RATIO" -n "$RUNS" -- "$2" "$2 -n" | head -n 1)"
}
cd "$T/diz"
echo "lines with a FILE_ID.DIZ text: $("$TRAKKA" -s | grep -c 'Program [0-9]* v1')"
row "1,000 ZIPs with FILE_ID.DIZ: trakka -s / -n" "$TRAKKA -s >/dev/null"
if [ -n "$TREE" ]; then
  cd "$TREE"
  row "gen-tree: trakka -s -b -dfindme2 / -n" "$TRAKKA -s -b -dfindme2 >/dev/null"
fi
