#!/usr/bin/env bash
# Measures trakka's archive listing against unzip -l, bsdtar -tf and arj l
# (libarchive reads no ARJ): one ZIP of 20,000 small members, one ARJ and
# one LZH of 5,000 members each, and a directory of 500 ZIPs of 20 members.
# Prints the median of each command over RUNS runs (default 5) and
# trakka's ratios.
#
# Usage: scripts/bench-archives.sh [BINDIR] [RUNS]
#   BINDIR defaults to build/bin; build it in Release for real numbers.
#   Needs python3, unzip, bsdtar, arj and lha.
set -euo pipefail
BINDIR=${1:-build/bin}
RUNS=${2:-5}
TRAKKA=$(cd "$BINDIR" && pwd)/trakka
[ -x "$TRAKKA" ] || { echo "no trakka in $BINDIR" >&2; exit 1; }
for tool in python3 unzip bsdtar arj lha bc; do
  command -v "$tool" > /dev/null || { echo "$tool is missing" >&2; exit 1; }
done

T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
mkdir -p "$T/ini" "$T/home" "$T/zip" "$T/arj" "$T/lzh" "$T/many" "$T/src"
printf '[DateAndTimeFormats]\ndateformat=ddmmyy\ntimeformat=24\n' > "$T/ini/KESTRA.INI"
export KESTRA=$T/ini HOME=$T/home XDG_CONFIG_HOME=$T/home/.config LC_ALL=C

echo "generating the archives in $T ..."
python3 - "$T" <<'EOF'
import os, sys, zipfile
root = sys.argv[1]
def members(z, count, prefix):
    for i in range(count):
        z.writestr("%s/file%05d.txt" % (prefix, i), b"x" * (i % 300))
with zipfile.ZipFile(os.path.join(root, "zip", "big.zip"), "w",
                     zipfile.ZIP_STORED) as z:
    members(z, 20000, "docs")
for n in range(500):
    with zipfile.ZipFile(os.path.join(root, "many", "a%03d.zip" % n), "w",
                         zipfile.ZIP_DEFLATED) as z:
        members(z, 20, "d%03d" % n)
src = os.path.join(root, "src")
for i in range(5000):
    with open(os.path.join(src, "f%04d.txt" % i), "wb") as f:
        f.write(b"y" * (i % 300))
EOF
(cd "$T/src" && arj a -y -e "$T/arj/big.arj" '*.txt' > /dev/null)
(cd "$T/src" && lha aq "$T/lzh/big.lzh" *.txt > /dev/null)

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

trakka_in() { "$TRAKKA" "$1/*.*" > /dev/null; }
each_zip() { local f; for f in "$T"/many/*.zip; do "$@" "$f"; done; }

report() {
  local label=$1 ours=$2 theirs=$3 name=$4
  printf '%-30s trakka %7.3fs  %-10s %7.3fs  ratio %5.2f\n' "$label" \
    "$ours" "$name" "$theirs" "$(echo "$ours / $theirs" | bc -l)"
}

echo "median of $RUNS runs each:"
zip_ours=$(median_of trakka_in "$T/zip")
report "ZIP, 20,000 members" "$zip_ours" "$(median_of unzip -l "$T/zip/big.zip")" "unzip -l"
report "ZIP, 20,000 members" "$zip_ours" "$(median_of bsdtar -tf "$T/zip/big.zip")" "bsdtar -tf"
arj_ours=$(median_of trakka_in "$T/arj")
report "ARJ, 5,000 members" "$arj_ours" "$(median_of arj l "$T/arj/big.arj")" "arj l"
lzh_ours=$(median_of trakka_in "$T/lzh")
report "LZH, 5,000 members" "$lzh_ours" "$(median_of bsdtar -tf "$T/lzh/big.lzh")" "bsdtar -tf"
many_ours=$(median_of trakka_in "$T/many")
report "500 ZIPs of 20 members" "$many_ours" "$(median_of each_zip unzip -l)" "unzip -l"
report "500 ZIPs of 20 members" "$many_ours" "$(median_of each_zip bsdtar -tf)" "bsdtar -tf"
echo "aim: at most 2x unzip -l on the big ZIP"
