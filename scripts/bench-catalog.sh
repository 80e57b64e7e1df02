#!/usr/bin/env bash
# Measures the catalog against the walk and against plocate:
#   - recording the bench tree (-u, fresh catalog) against the walk's full
#     listing (-s), and recording it again unchanged against the listing
#     that reads every status (-s -z-);
#   - over COPIES recorded copies of the tree (hard-linked, so cheap on
#     disk: ten copies of the 100,000-file tree make a catalog of about a
#     million entries), a name search and a description search that each
#     find one entry a copy, beside plocate over the same copies;
#   - the catalog's bytes per recorded entry.
# Each pair runs alternately RUNS times after a warm-up of each (the ratio
# script when one is given, else the same method here); the figures are
# the median times and the median of the pairs' ratios. Other work on the
# machine skews them: run it on an idle machine, and read them as rough.
#
# Usage: scripts/bench-catalog.sh [BINDIR] [TREE] [COPIES] [RUNS]
#   BINDIR defaults to build/bin (build it in Release for real numbers);
#   TREE is made when missing (100,000 files in 5,000 directories, a tenth
#   described, one file in eight named .zip without being an archive);
#   COPIES defaults to 10, RUNS to 5. RATIO names the alternating-runs
#   script (default /work/shared/bench/ratio, when it is there).
set -euo pipefail
BINDIR=${1:-build/bin}
TREE=${2:-/tmp/kestra-bench/tree}
COPIES=${3:-10}
RUNS=${4:-5}
RATIO=${RATIO:-/work/shared/bench/ratio}
TRAKKA=$(cd "$BINDIR" && pwd)/trakka
[ -x "$TRAKKA" ] || { echo "no trakka in $BINDIR" >&2; exit 1; }
command -v plocate > /dev/null && command -v updatedb > /dev/null ||
  { echo "plocate and updatedb are needed (apt-get install -y plocate)" >&2; exit 1; }

T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
mkdir -p "$T/ini" "$T/home" "$T/copies"
printf '[DateAndTimeFormats]\r\ndateformat=ddmmyy\r\ntimeformat=24\r\n' > "$T/ini/KESTRA.INI"
export KESTRA=$T/ini HOME=$T/home XDG_CONFIG_HOME=$T/home/.config LC_ALL=C
export XDG_DATA_HOME=$T/data
CAT=$XDG_DATA_HOME/kestra/catalog.db

if [ ! -e "$TREE/.done" ]; then
  echo "generating the tree in $TREE ..."
  python3 - "$TREE" <<'PY'
import os, sys, random
root, nfiles, ndirs = sys.argv[1], 100000, 5000
rnd = random.Random(42)
os.makedirs(root, exist_ok=True)
dirs = [root]
for i in range(ndirs - 1):
    parent = dirs[rnd.randrange(min(len(dirs), 1 + i // 10 + 1))]
    d = os.path.join(parent, f"d{i:05d}")
    os.makedirs(d, exist_ok=True)
    dirs.append(d)
per = {}
exts = ['.txt', '.doc', '.c', '.h', '.exe', '.zip', '.dat', '']
for i in range(nfiles):
    d = dirs[i % len(dirs)]
    name = f"f{i:06d}{exts[i % len(exts)]}"
    with open(os.path.join(d, name), 'wb') as f:
        f.write(b'x' * (i % 300))
    if i % 10 == 0:
        per.setdefault(d, []).append(f"{name} description number {i} findme{i % 7}\r\n")
for d, lines in per.items():
    with open(os.path.join(d, 'descript.ion'), 'w', newline='') as f:
        f.writelines(lines)
open(os.path.join(root, '.done'), 'w').close()
PY
fi

# compare LABEL OURS THEIRS: alternating runs of two commands (strings
# for the shell); prints the medians and the median ratio.
compare() {
  local label=$1 ours=$2 theirs=$3 line
  if [ -x "$RATIO" ]; then
    line=$("$RATIO" -n "$RUNS" -- "$ours" "$theirs")
    line=${line%%$'\n'*}
  else
    line=$(python3 - "$RUNS" "$ours" "$theirs" <<'PY'
import subprocess, sys, time, statistics
n, a, b = int(sys.argv[1]), sys.argv[2], sys.argv[3]
def run(cmd):
    t = time.perf_counter()
    subprocess.run(cmd, shell=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - t
run(a); run(b)
ta, tb, r = [], [], []
for _ in range(n):
    x = run(a); y = run(b)
    ta.append(x); tb.append(y); r.append(x / y)
print(f"A median {statistics.median(ta):.3f}s  B median {statistics.median(tb):.3f}s  "
      f"A/B median {statistics.median(r):.2f} (min {min(r):.2f} max {max(r):.2f})")
PY
)
  fi
  printf '%-46s %s\n' "$label" "$line"
}
# median_ms RUNS COMMAND: the median wall time of a command, in ms.
median_ms() {
  python3 - "$1" "$2" <<'PY'
import subprocess, sys, time, statistics
n, cmd = int(sys.argv[1]), sys.argv[2]
subprocess.run(cmd, shell=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
ts = []
for _ in range(n):
    t = time.perf_counter()
    subprocess.run(cmd, shell=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ts.append(time.perf_counter() - t)
print(f"{statistics.median(ts) * 1000:.1f}")
PY
}

echo "$(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); medians of $RUNS alternating runs:"
compare "record the tree (-u, fresh) / walk -s" \
  "rm -f '$CAT' '$CAT-wal' '$CAT-shm'; '$TRAKKA' -u '$TREE'" "'$TRAKKA' -s '$TREE/'"
"$TRAKKA" -u "$TREE" > /dev/null
compare "record it again, unchanged / walk -s -z-" \
  "'$TRAKKA' -u '$TREE'" "'$TRAKKA' -s -z- '$TREE/'"

# COPIES hard-linked copies, each recorded; plocate's database of the same.
for ((c = 1; c <= COPIES; c++)); do cp -al "$TREE" "$T/copies/c$c"; done
rm -f "$CAT" "$CAT-wal" "$CAT-shm"
for ((c = 1; c <= COPIES; c++)); do "$TRAKKA" -u "$T/copies/c$c" > /dev/null; done
updatedb --require-visibility no -U "$T/copies" -o "$T/plocate.db"
entries=$(find "$T/copies" | wc -l)
echo "$COPIES copies: $entries entries"

# One entry a copy each: a name and a description text.
name_found=$("$TRAKKA" -k -f -b -z- 'f012345.*' | wc -l)
desc_found=$("$TRAKKA" -k -f -b '-dnumber 12340 ' | wc -l)
plocate_found=$(plocate -d "$T/plocate.db" '*/f012345.*' | wc -l)
echo "found: name $name_found, description $desc_found, plocate $plocate_found"
compare "-k -f -b -z- f012345.* / plocate" \
  "'$TRAKKA' -k -f -b -z- 'f012345.*'" "plocate -d '$T/plocate.db' '*/f012345.*'"
compare "-k -f -b -dnumber 12340 / plocate" \
  "'$TRAKKA' -k -f -b '-dnumber 12340 '" "plocate -d '$T/plocate.db' '*/f012345.*'"
printf '%-46s %s ms\n' "-k -f -b -z- f012345.* alone" \
  "$(median_ms "$RUNS" "'$TRAKKA' -k -f -b -z- 'f012345.*'")"
printf '%-46s %s ms\n' "-k -f -b -dnumber 12340 alone" \
  "$(median_ms "$RUNS" "'$TRAKKA' -k -f -b '-dnumber 12340 '")"
printf '%-46s %s ms\n' "plocate alone" \
  "$(median_ms "$RUNS" "plocate -d '$T/plocate.db' '*/f012345.*'")"
# With archives searched, the walk reports each of the tree's 12,500
# .zip files that is not an archive, so the search reads the directory
# of each: the cost of the messages, not of the index.
printf '%-46s %s ms\n' "-k -f -b f012345.* (archives on)" \
  "$(median_ms "$RUNS" "'$TRAKKA' -k -f -b 'f012345.*'")"
# Patterns without three ASCII characters in a row read everything.
printf '%-46s %s ms\n' "-k -f -b -z- f* (every directory)" \
  "$(median_ms "$RUNS" "'$TRAKKA' -k -f -b -z- 'f*'")"

bytes=$(stat -c %s "$CAT")
echo "catalog: $bytes bytes for $entries entries: $((bytes / entries)) bytes an entry"
echo "plocate: $(stat -c %s "$T/plocate.db") bytes"
