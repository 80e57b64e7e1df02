#!/usr/bin/env bash
# Measures trakka against find, grep and fd (Debian's fd-find, when
# installed) on a generated tree of 100,000 files in 5,000 directories,
# about a tenth of them described. Each pair runs alternately RUNS times
# (default 5) after a warm-up; the script prints the median times and the
# median ratio of the pairs. Other work on the machine skews the figures:
# run it on an idle machine.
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
FD=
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

# The commands compared. trakka reads as it does by default: alone while
# directories come fast, on 8 threads once it waits for them; one row
# pins the threads so they read from the start.
# Each runs in the tree and writes to /dev/null (the full listing and its
# find counterpart to a file, as a user would).
trakka_bare() { cd "$TREE" && "$TRAKKA" -s -b > /dev/null; }
trakka_bare_pinned() {
  cd "$TREE" && TRAKKA_THREADS=8 "$TRAKKA" -s -b > /dev/null
}
trakka_bare_no_archives() { cd "$TREE" && "$TRAKKA" -s -b -z- > /dev/null; }
trakka_desc() { cd "$TREE" && "$TRAKKA" -s -b -dneedle > /dev/null; }
trakka_full() { cd "$TREE" && "$TRAKKA" -s > "$T/trakka.out"; }
find_xdev() { cd "$TREE" && find . -xdev > /dev/null; }
find_printf() {
  cd "$TREE" && find . -xdev -printf '%p %s %TY-%Tm-%Td %TH:%TM %M\n' > "$T/find.out"
}
grep_desc() { cd "$TREE" && grep -r --include=descript.ion needle . > /dev/null || true; }
fd_all() { cd "$TREE" && "$FD" -u > /dev/null; }

# seconds CMD: the wall time of one run of CMD.
seconds() {
  local start=$EPOCHREALTIME
  "$@" 2> /dev/null
  echo "$EPOCHREALTIME - $start" | bc -l
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# compare LABEL OURS THEIRS THEIR_NAME AIM: one warm-up of each, then RUNS
# alternating runs; prints the median times and the median of the
# per-pair ratios.
compare() {
  local label=$1 ours=$2 theirs=$3 name=$4 aim=$5 i a b
  local -a as=() bs=() rs=()
  "$ours" 2> /dev/null; "$theirs" 2> /dev/null
  for ((i = 0; i < RUNS; i++)); do
    a=$(seconds "$ours")
    b=$(seconds "$theirs")
    as+=("$a"); bs+=("$b"); rs+=("$(echo "$a / $b" | bc -l)")
  done
  printf '%-34s trakka %7.3fs  %-8s %7.3fs  ratio %5.2f  (aim %s)\n' "$label" \
    "$(printf '%s\n' "${as[@]}" | median)" "$name" \
    "$(printf '%s\n' "${bs[@]}" | median)" "$(printf '%s\n' "${rs[@]}" | median)" "$aim"
}

echo "$(nproc) cores; median of $RUNS alternating runs each:"
compare "bare listing (-s -b)" trakka_bare find_xdev "find" "<= 1.2"
compare "bare, threads from the start" trakka_bare_pinned find_xdev "find" "-"
compare "bare, no archives (-s -b -z-)" trakka_bare_no_archives find_xdev "find" "<= 0.7"
compare "description search (-s -b -dTEXT)" trakka_desc grep_desc "grep -r" "<= 1.0"
compare "full listing to a file (-s)" trakka_full find_printf "find" "<= 0.5"
# With a cold cache (when this user may drop it) each run reads the disk.
if [ -w /proc/sys/vm/drop_caches ]; then
  cold() { sync; echo 3 > /proc/sys/vm/drop_caches; "$@"; }
  cold_trakka_bare() { cold trakka_bare; }
  cold_trakka_bare_one_thread() {
    cd "$TREE" && cold env TRAKKA_THREADS=1 "$TRAKKA" -s -b > /dev/null
  }
  cold_trakka_bare_no_archives() { cold trakka_bare_no_archives; }
  cold_find_xdev() { cold find_xdev; }
  compare "bare, cold cache" cold_trakka_bare cold_find_xdev "find" "<= 1.2"
  compare "bare, no archives, cold cache" cold_trakka_bare_no_archives \
    cold_find_xdev "find" "<= 0.5"
  compare "bare, cold cache, one thread" cold_trakka_bare_one_thread \
    cold_find_xdev "find" "-"
else
  echo "the cache cannot be dropped by this user: the cold-cache rows are left out"
fi
FD=$(command -v fdfind || command -v fd || true)
if [ -n "$FD" ]; then
  compare "bare listing (-s -b)" trakka_bare fd_all "fd -u" "-"
  if [ -w /proc/sys/vm/drop_caches ]; then
    cold_fd_all() { cold fd_all; }
    compare "bare, no archives, cold cache" cold_trakka_bare_no_archives \
      cold_fd_all "fd -u" "<= 0.6"
  fi
else
  echo "fd (Debian's fd-find) is not installed: the fd row is left out"
fi
