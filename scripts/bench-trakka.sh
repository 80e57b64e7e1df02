#!/usr/bin/env bash
# Measures trakka against find and grep on a generated tree of 100,000
# files in 5,000 directories, about a tenth of them described. Prints the
# median of each command over RUNS runs (default 5) and trakka's ratios.
#
# Usage: scripts/bench-trakka.sh [BINDIR] [RUNS]
#   BINDIR defaults to build/bin; build it in Release for real numbers.
set -euo pipefail
BINDIR=${1:-build/bin}
RUNS=${2:-5}
TRAKKA=$(cd "$BINDIR" && pwd)/trakka
[ -x "$TRAKKA" ] || { echo "no trakka in $BINDIR" >&2; exit 1; }

T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
TREE=$T/tree
mkdir -p "$T/ini" "$T/home"
printf '[DateAndTimeFormats]\ndateformat=ddmmyy\ntimeformat=24\n' > "$T/ini/KESTRA.INI"
export KESTRA=$T/ini HOME=$T/home XDG_CONFIG_HOME=$T/home/.config LC_ALL=C

echo "generating the tree in $TREE ..."
python3 - "$TREE" <<'EOF'
import os, sys
root = sys.argv[1]
dirs = []
for a in range(50):
    top = os.path.join(root, "d%02d" % a)
    dirs.append(top)
    for b in range(99):
        dirs.append(os.path.join(top, "e%02d" % b))
assert len(dirs) == 5000
for n, d in enumerate(dirs):
    os.makedirs(d, exist_ok=True)
    lines = []
    for i in range(20):
        name = "file%02d.%s" % (i, ("txt", "c", "dat", "h")[i % 4])
        with open(os.path.join(d, name), "wb") as f:
            f.write(b"x" * ((n * 31 + i * 7) % 200))
        if i % 10 == n % 10:
            word = "needle" if (n + i) % 50 == 0 else "hay"
            lines.append("%s A description with %s in it\r\n" % (name, word))
    with open(os.path.join(d, "descript.ion"), "w") as f:
        f.writelines(lines)
EOF

# median_of CMD...: runs CMD RUNS times (after one warm-up) and prints the
# median wall time in seconds.
median_of() {
  local times=() i start end
  "$@" > /dev/null 2>&1 || true
  for ((i = 0; i < RUNS; i++)); do
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1 || true
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc)")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

bare_trakka() { cd "$TREE" && "$TRAKKA" -s -b; }
bare_find() { find "$TREE" -xdev; }
full_trakka() { cd "$TREE" && "$TRAKKA" -s > "$T/trakka.out"; }
full_find() { find "$TREE" -xdev -printf '%p %s %TY-%Tm-%Td %TH:%TM\n' > "$T/find.out"; }
desc_trakka() { cd "$TREE" && "$TRAKKA" -s -dneedle; }
desc_grep() { grep -r needle --include=descript.ion "$TREE"; }

report() {
  local label=$1 ours=$2 theirs=$3 aim=$4
  printf '%-34s trakka %7.3fs  %-5s %7.3fs  ratio %5.2f  (aim %s)\n' "$label" \
    "$ours" "$5" "$theirs" "$(echo "$ours / $theirs" | bc -l)" "$aim"
}

echo "median of $RUNS runs each:"
report "bare listing (-s -b)" "$(median_of bare_trakka)" "$(median_of bare_find)" "<= 1.5" find
report "full listing to a file (-s)" "$(median_of full_trakka)" "$(median_of full_find)" "<= 2" find
report "description search (-s -dTEXT)" "$(median_of desc_trakka)" "$(median_of desc_grep)" "-" grep
