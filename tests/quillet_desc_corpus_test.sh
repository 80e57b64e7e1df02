#!/usr/bin/env bash
# Opens each description file of the corpus of tests/desc_corpus.sh in
# quillet (80 x 25 tmux pane), saves with F2 and no edit, and compares the
# file byte for byte: code pages, UTF-16 of both byte orders, continuation
# lines, a long comment and a name that begins with 04h all come back as
# they were; after a tab the line comes back with one blank. Then one
# description is edited in a file with continuation lines and in a code
# page 866 file, and every other line must be unchanged. With
# codepage=1251, names written in 1251 match the UTF-8 names on disk, and
# a 1251 file shows its descriptions decoded and takes a typed Cyrillic
# letter in its code page.
set -euo pipefail

source "$(dirname "$0")/quillet_common.sh" quillet-corpus "${1:-build/bin}"

corpus="$work/corpus"
mkdir -p "$corpus" "$work/home"
"$(dirname "$0")/desc_corpus.sh" "$corpus"

# Starts quillet in directory $1 under a UTF-8 locale, each run on a
# socket of its own.
run=0
start_corpus_quillet() {
  run=$((run + 1))
  start_quillet "$1" "$run" C.UTF-8
}

# Saves, leaves and checks that quillet ended well.
save_and_leave() {
  keys F2
  sleep 0.3
  keys Escape
  wait_for_end
  [[ "$(cat "$work/status")" == 0 ]] || fail "status $(cat "$work/status")"
}

# same_bytes NAME EXPECTED ACTUAL
same_bytes() {
  cmp -s "$2" "$3" || {
    echo "--- expected:" >&2; od -c "$2" | head -20 >&2
    echo "--- written:" >&2; od -c "$3" | head -20 >&2
    fail "$1: the description file changed"
  }
  echo "ok   $1"
}

# A save with no edit gives the file back byte for byte.
for name in cp866 cp1251 koi8r utf16le utf16be longcomment ctrld; do
  dir="$corpus/$name"
  cp "$dir/descript.ion" "$work/$name.before"
  start_corpus_quillet "$dir"
  save_and_leave
  same_bytes "$name: F2 with no edit" "$work/$name.before" "$dir/descript.ion"
  [[ ! -e "$dir/descript.old" ]] || fail "$name: a backup remained"
done

# Names written in code page 1251 match the UTF-8 names on disk with
# codepage=1251, and keep their bytes when saved.
mkdir -p "$work/home/kestra"
printf '[GeneralDisplay]\r\ncodepage=1251\r\n' > "$work/home/kestra/KESTRA.INI"
cp "$corpus/names1251/descript.ion" "$work/names1251.before"
start_corpus_quillet "$corpus/names1251"
save_and_leave
same_bytes "names1251: F2 with no edit, codepage=1251" "$work/names1251.before" \
  "$corpus/names1251/descript.ion"

# The code page 1251 file with codepage=1251: its descriptions show as
# Cyrillic, and a typed Cyrillic letter is written in code page 1251 while
# the other line keeps its bytes.
start_corpus_quillet "$corpus/cp1251"
wait_for 'Привет, мир'
wait_for 'Игра для DOS'
# Entries by name: . .. game.exe readme.txt; the first character of
# readme.txt's description is overwritten.
keys Down Down Down
wait_for 'Line     4 of     4'
typed 'Ж'
wait_for 'Жривет, мир'
save_and_leave
printf 'game.exe \xc8\xe3\xf0\xe0 \xe4\xeb\xff DOS\x04\xc2\r\n' > "$work/cp1251.exp"
printf 'readme.txt \xc6\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0\r\n' >> "$work/cp1251.exp"
same_bytes "cp1251: one description edited, codepage=1251" "$work/cp1251.exp" \
  "$corpus/cp1251/descript.ion"
rm "$work/home/kestra/KESTRA.INI"

# The lines of a deleted entry go, continuation lines and all; the lines on
# top and every other line stay.
start_corpus_quillet "$corpus/continued"
save_and_leave
printf '  Collection of tools\r\n\t(c) somebody\r\n' > "$work/continued0.exp"
printf 'readme.txt Read me first\r\n  and then the needle\r\n\tthird line\r\n' \
  >> "$work/continued0.exp"
printf 'setup.exe Installs it\r\n' >> "$work/continued0.exp"
same_bytes "continued: F2 with no edit" "$work/continued0.exp" "$corpus/continued/descript.ion"

# After a tab the writer puts one blank; nothing else changes.
start_corpus_quillet "$corpus/tabs"
save_and_leave
printf '"my file.txt" Quoted, then a tab\r\nreadme.txt Separated by a tab\r\n' \
  > "$work/tabs.exp"
same_bytes "tabs: F2 with no edit" "$work/tabs.exp" "$corpus/tabs/descript.ion"

# One description edited: every other line, continuation lines and the
# lines on top included, stays as it was; the deleted entry's lines go.
start_corpus_quillet "$corpus/continued"
# Entries by name: . .. readme.txt setup.exe
keys Down Down
wait_for 'Line     3 of     4'
typed 'X'
save_and_leave
printf '  Collection of tools\r\n\t(c) somebody\r\n' > "$work/continued.exp"
printf 'readme.txt Xead me first\r\n  and then the needle\r\n\tthird line\r\n' \
  >> "$work/continued.exp"
printf 'setup.exe Installs it\r\n' >> "$work/continued.exp"
same_bytes "continued: one description edited" "$work/continued.exp" \
  "$corpus/continued/descript.ion"

start_corpus_quillet "$corpus/cp866"
# Entries by name: . .. game.exe readme.txt; the first character of
# readme.txt's description is overwritten.
keys Down Down Down
wait_for 'Line     4 of     4'
typed 'X'
save_and_leave
printf 'game.exe \x88\xa3\xe0\xa0 \xa4\xab\xef DOS\x04\xc2\r\n' > "$work/cp866.exp"
printf 'readme.txt X\xe0\xa8\xa2\xa5\xe2, \xac\xa8\xe0\r\n' >> "$work/cp866.exp"
same_bytes "cp866: one description edited" "$work/cp866.exp" "$corpus/cp866/descript.ion"

echo "all checks passed"
