#!/usr/bin/env bash
# End-to-end tests of the finder's walk: a tree deeper than PATH_MAX is
# walked and printed in full, and the bare listing keeps its standard
# output for paths alone, its messages going to standard error.
source "$(dirname "$0")/trakka_common.sh"
write_ini
W=$T/work

# --- 2,100 levels, far beyond PATH_MAX (4,096 bytes) -------------------------------------
# Built 100 levels at a time, each step entered by a relative path that
# stays well below the limit.
DEPTH=2100
(
  cd "$T" && mkdir deep && cd deep || exit 1
  chunk=$(printf 'level/%.0s' $(seq 100))
  for ((i = 0; i < DEPTH / 100; i++)); do
    mkdir -p "$chunk" && cd "$chunk" || exit 1
  done
  printf 'x' > bottom.txt
  printf 'bottom.txt found it\r\n' > DESCRIPT.ION
) || { echo "FAIL could not build the deep tree"; exit 1; }

"$TRAKKA" -s -b "$T/deep/" > "$W/deep.out" 2> "$W/deep.err"
check_status "deep tree, bare" 0 $?
# The start directory and every level list ".", ".." and "level"; the
# last lists bottom.txt in its place (its DESCRIPT.ION is hidden).
lines=$(wc -l < "$W/deep.out")
expected_lines=$((3 * (DEPTH + 1)))
deepest="$T/deep$(printf '/level%.0s' $(seq $DEPTH))/bottom.txt"
if [ "$lines" -eq "$expected_lines" ] && [ ! -s "$W/deep.err" ] &&
   [ "$(tail -n 1 "$W/deep.out")" = "$deepest" ]; then
  echo "ok   deep tree walked to the bottom (${#deepest} bytes of path)"
else
  echo "FAIL deep tree: $lines lines (expected $expected_lines)"
  head -c 300 "$W/deep.err"
  FAILURES=$((FAILURES + 1))
fi

# The full listing finds the description at the bottom.
"$TRAKKA" -dfound "$T/deep/" > "$W/deep_desc.out" 2>&1
check_status "deep tree, description search" 0 $?
if grep -q '^bottom  .txt .* found it' "$W/deep_desc.out" &&
   grep -q '^     1 file,' "$W/deep_desc.out"; then
  echo "ok   deep tree searched by description"
else
  echo "FAIL deep tree searched by description"
  tail -5 "$W/deep_desc.out"
  FAILURES=$((FAILURES + 1))
fi

# --- 2,100 levels with a directory waiting at every level, 256 descriptors -----------------
# Each level holds two subdirectories; the chain goes on through the one
# the directory lists first, so the other waits at every level while the
# walk is below it. The walk must not need a descriptor per level.
python3 - "$T/wide" "$DEPTH" <<'PY' || { echo "FAIL could not build the tree"; exit 1; }
import os, sys
os.mkdir(sys.argv[1])
os.chdir(sys.argv[1])
for _ in range(int(sys.argv[2])):
    os.mkdir("a")
    os.mkdir("b")
    os.chdir(os.listdir(".")[0])
PY
# Every directory on the chain lists ".", "..", "a" and "b"; the waiting
# ones and the bottom list "." and "..".
expected_lines=$((6 * DEPTH + 2))
for threads in 1 8; do
  (ulimit -n 256 && TRAKKA_THREADS=$threads exec "$TRAKKA" -s -b "$T/wide/") \
    > "$W/wide.out" 2> "$W/wide.err"
  check_status "waiting directories at every level, $threads threads" 0 $?
  lines=$(wc -l < "$W/wide.out")
  if [ "$lines" -eq "$expected_lines" ] && [ ! -s "$W/wide.err" ]; then
    echo "ok   every level and every waiting directory listed with 256 descriptors"
  else
    echo "FAIL $lines lines (expected $expected_lines) with 256 descriptors"
    head -c 300 "$W/wide.err"
    FAILURES=$((FAILURES + 1))
  fi
done

# --- bare output holds paths only ----------------------------------------------------------
mkdir -p "$T/bare/sub"
printf 'a' > "$T/bare/a.txt"
mkfifo "$T/bare/sub/pipe.zip"   # found like an archive, never opened
"$TRAKKA" -s -b "$T/bare/" > "$W/bare.out" 2> "$W/bare.err"
check_status "bare listing with an unreadable archive" 0 $?
cat > "$W/bare.exp" <<EOF
$T/bare/.
$T/bare/..
$T/bare/sub
$T/bare/a.txt
$T/bare/sub/.
$T/bare/sub/..
$T/bare/sub/pipe.zip
EOF
check "bare standard output: paths only" "$W/bare.exp" "$W/bare.out"
echo "Unable to read archive $T/bare/sub/pipe.zip" > "$W/bare_err.exp"
check "bare standard error: the message" "$W/bare_err.exp" "$W/bare.err"

"$TRAKKA" -s -b "$T/nowhere/" > "$W/nowhere.out" 2> "$W/nowhere.err"
check_status "bare listing of a missing directory" 0 $?
: > "$W/empty"
check "bare standard output of a missing directory" "$W/empty" "$W/nowhere.out"
echo "Unable to read directory $T/nowhere" > "$W/nowhere_err.exp"
check "bare standard error of a missing directory" "$W/nowhere_err.exp" "$W/nowhere.err"

# Without -b the messages stay in the listing, as before.
"$TRAKKA" -s "$T/bare/sub/" > "$W/full.out" 2> "$W/full.err"
if grep -qxF "Unable to read archive $T/bare/sub/pipe.zip" "$W/full.out" &&
   [ ! -s "$W/full.err" ]; then
  echo "ok   full listing keeps its messages on standard output"
else
  echo "FAIL full listing keeps its messages on standard output"
  FAILURES=$((FAILURES + 1))
fi

finish
