#!/usr/bin/env bash
# End-to-end: the output does not depend on how many threads read ahead.
# On a generated tree with archives, descriptions, a deep chain and
# unreadable entries, every listing is the same byte for byte with 1, 2
# and 8 threads, on standard output and on standard error.
cd "$(dirname "$0")/.." || exit 1
source tests/trakka_common.sh "$@"
write_ini
W=$T/work
R=$T/gen
F=tests/fixtures/archives

# 3 levels of 3 to 5 directories, each with a few files, some of them
# described (a third mention "needle"), and archives copied from the
# fixtures: members of each kind, a big LZH, a streamed ZIP and files that
# only carry an archive's name (format messages).
RANDOM=1717
archives=(members.zip members.lzh members.arj dos.arj big.lzh streamed.zip
          empty.zip notarj.arj tree1.lzh stub2.zip)
make_dir() {
  local dir=$1 depth=$2 n i a
  mkdir -p "$dir"
  n=$((3 + RANDOM % 8))
  for ((i = 0; i < n; i++)); do
    truncate -s $((RANDOM * 7)) "$dir/f$i.txt"
    case $((i % 3)) in
      0) printf 'f%d.txt a needle in here\r\n' "$i" >> "$dir/descript.ion" ;;
      1) printf 'f%d.txt plain words\r\n' "$i" >> "$dir/descript.ion" ;;
    esac
  done
  for ((i = 0; i < RANDOM % 4; i++)); do
    a=${archives[RANDOM % ${#archives[@]}]}
    cp "$F/$a" "$dir/a$i.${a##*.}"
  done
  if [ "$depth" -lt 3 ]; then
    for ((i = 0; i < 3 + RANDOM % 3; i++)); do make_dir "$dir/d$i" $((depth + 1)); done
  fi
}
make_dir "$R" 1

# A chain of 40 directories, each with a described file and an archive.
c=$R/chain
for ((i = 0; i < 40; i++)); do
  c=$c/c$i
  mkdir -p "$c"
  cp "$F/members.zip" "$c/m.zip"
  printf 'x.txt needle at depth %d\r\n' "$i" > "$c/descript.ion"
  : > "$c/x.txt"
done

# A ZIP of 1,500 members: more than is read ahead, so it is listed when
# its directory is written.
python3 - "$R/d0/many.zip" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_STORED) as z:
    for i in range(1500):
        info = zipfile.ZipInfo("m%04d.txt" % i, (2024, 1, 2, 3, 4, 6))
        z.writestr(info, "x" * (i % 7))
PY

# An archive name that is no file: unreadable whoever runs the test.
mkfifo "$R/d1/pipe.zip"
# Unreadable by permissions; root is not held back by them.
if [ "$(id -u)" -ne 0 ]; then
  mkdir -p "$R/d0/locked/inner" && : > "$R/d0/locked/inner/hidden.txt"
  chmod 000 "$R/d0/locked"
  cp "$F/members.lzh" "$R/d2/closed.lzh" && chmod 000 "$R/d2/closed.lzh"
else
  echo "running as root: the permission cases are skipped"
fi

runs=(
  "full|-s"
  "bare|-s -b"
  "description|-s -dneedle"
  "two patterns|-s *.zip f1.*"
  "attributes|-s -a:-r"
)
for run in "${runs[@]}"; do
  name=${run%%|*}
  read -r -a args <<< "${run#*|}"
  for threads in 1 2 8; do
    (cd "$R" && TRAKKA_THREADS=$threads "$TRAKKA" "${args[@]}") \
      > "$W/$threads.out" 2> "$W/$threads.err"
    check_status "$name, $threads threads" 0 "$?"
  done
  for threads in 2 8; do
    check "$name: standard output with $threads threads as with 1" "$W/1.out" "$W/$threads.out"
    check "$name: standard error with $threads threads as with 1" "$W/1.err" "$W/$threads.err"
  done
  cp "$W/1.out" "$W/$name.out"
  cp "$W/1.err" "$W/$name.err"
done

# The listings hold what the tree holds, so that the comparisons above
# compare something.
expect() {
  local what=$1 file=$2 pattern=$3
  if grep -q -F -- "$pattern" "$file"; then
    echo "ok   $what"
  else
    echo "FAIL $what: no \"$pattern\" in $file"
    FAILURES=$((FAILURES + 1))
  fi
}
expect "member lines" "$W/full.out" "+ readme.txt"
expect "archive lines" "$W/full.out" "(a0.zip"
expect "descriptions" "$W/full.out" "a needle in here"
expect "the last of many members" "$W/full.out" "+ m1499.txt"
expect "deepest directory" "$W/full.out" "/c39/"
expect "format messages" "$W/full.out" "ZIP file error"
expect "unreadable archive" "$W/bare.err" "Unable to read archive $R/d1/pipe.zip"
expect "unreadable archive in a listing" "$W/full.out" "Unable to read archive $R/d1/pipe.zip"
if [ "$(id -u)" -ne 0 ]; then
  expect "unreadable directory" "$W/bare.err" "Unable to read directory $R/d0/locked"
  expect "unreadable archive file" "$W/bare.err" "Unable to read archive $R/d2/closed.lzh"
fi
matches=$(grep -c "needle" "$W/description.out")
if [ "$matches" -ge 40 ]; then
  echo "ok   description search lists $matches entries"
else
  echo "FAIL description search lists $matches entries"
  FAILURES=$((FAILURES + 1))
fi

finish
