#!/usr/bin/env bash
# End-to-end: on a generated tree of a few hundred entries, the paths that
# `trakka -s -b` lists and the sizes of `trakka -s` equal what find sees.
cd "$(dirname "$0")/.." || exit 1
source tests/trakka_common.sh "$@"
write_ini
W=$T/work
R=$T/gen

# A tree of 3 levels, 4 directories a level, with 10 to 19 files in each;
# sizes up to about 50 MB (sparse), some descriptions, some hidden files
# and a link back to the parent, which must not be followed.
RANDOM=4242
make_dir() {
  local dir=$1 depth=$2 n i
  mkdir -p "$dir"
  n=$((10 + RANDOM % 10))
  for ((i = 0; i < n; i++)); do
    truncate -s $((RANDOM * RANDOM % 50000000)) "$dir/f$i.d$((RANDOM % 10))"
    [ $((i % 3)) -eq 0 ] && printf 'f%d.d* described\r\n' "$i" >> "$dir/descript.ion"
  done
  : > "$dir/.dotfile"
  ln -s .. "$dir/loop"
  if [ "$depth" -lt 3 ]; then
    for i in 1 2 3 4; do make_dir "$dir/sub$i" $((depth + 1)); done
  fi
}
make_dir "$R" 1

# What find sees: every path below the start, without the hidden entries.
(cd "$T" && find "$R" -xdev -mindepth 1 -not -name '.*' -not -iname descript.ion \
  \( -type l -printf '%p 0\n' -o -type d -printf '%p 0\n' -o -printf '%p %s\n' \)) |
  sort > "$W/find.sizes"
cut -d' ' -f1 "$W/find.sizes" > "$W/find.paths"
entries=$(wc -l < "$W/find.paths")
dirs=$(find "$R" -xdev -type d | wc -l)
echo "generated $entries entries in $dirs directories"
[ "$entries" -ge 300 ] || { echo "FAIL tree too small"; exit 1; }

# Every check runs with the directories read by one thread and by eight.
for threads in 1 8; do
  export TRAKKA_THREADS=$threads
  # The bare listing: every path once, and "." and ".." in every directory.
  (cd "$R" && "$TRAKKA" -s -b) > "$W/bare.out"
  check_status "bare run, $threads threads" 0 "$?"
  grep -v -e '/\.$' -e '/\.\.$' "$W/bare.out" | sort > "$W/trakka.paths"
  check "bare paths equal find's, $threads threads" "$W/find.paths" "$W/trakka.paths"
  dots=$(grep -c -e '/\.$' -e '/\.\.$' "$W/bare.out")
  check_status "dot entries, two per directory, $threads threads" $((2 * dirs)) "$dots"
  if [ "$(sort "$W/bare.out" | uniq -d | wc -l)" -eq 0 ]; then
    echo "ok   no path listed twice, $threads threads"
  else
    echo "FAIL a path listed twice"; FAILURES=$((FAILURES + 1))
  fi

  # The full listing: headings give the directory, entry lines name and size
  # (every name here fits 8.3 and every size 10 columns).
  (cd "$R" && "$TRAKKA" -s) > "$W/full.out"
  awk -v root="$R" '
    /^\// && substr($0, length($0)) == "/" { dir = substr($0, 1, length($0) - 1); next }
    length($0) >= 45 && substr($0, 25, 1) == " " {
      name = substr($0, 1, 8); ext = substr($0, 9, 4); size = substr($0, 15, 10)
      gsub(/ /, "", name); gsub(/ /, "", ext); gsub(/[ \x27]/, "", size)
      if (name == "." || name == "..") next
      if (size == "<DIR>") size = 0
      print dir "/" name ext " " size
    }' "$W/full.out" | sort > "$W/trakka.sizes"
  check "paths and sizes equal find's, $threads threads" "$W/find.sizes" "$W/trakka.sizes"
done
unset TRAKKA_THREADS

finish
