#!/usr/bin/env bash
# Opens a UTF-8 descript.ion with a byte order mark in quillet (80 x 25
# tmux pane), checks that names and descriptions show as their characters,
# types " é€" after one description, saves with F2 and compares the file
# byte for byte: the mark kept, the edited line in UTF-8, every other
# line (program information included) unchanged.
set -euo pipefail

source "$(dirname "$0")/quillet_common.sh" quillet-utf8 "${1:-build/bin}"

dir="$work/dir"
mkdir -p "$dir" "$work/home"
printf 'x' >"$dir/café.txt"
printf 'x' >"$dir/notes.txt"
printf 'x' >"$dir/日本語テキスト.txt"
bom=$'\xEF\xBB\xBF'
printf '%s' "${bom}café.txt Crème brûlée"$'\r\n'"notes.txt Französisch"$'\x04\xC2\r\n'"日本語テキスト.txt 日本語の説明"$'\r\n' >"$dir/descript.ion"

start_quillet "$dir" 1

# Names by cells in their 8 + 4 columns, descriptions as characters.
wait_for '^café    \.txt .*Crème brûlée'
wait_for '^日本語~ \.txt .*日本語の説明'

# Entries by name: . .. café.txt notes.txt 日本語テキスト.txt
keys Down Down End
wait_for 'Line     3 of     5, Col  13 Length  12'
typed ' é€'
wait_for 'Col  16 Length  15'
wait_for 'Crème brûlée é€'
keys F2
sleep 0.3
keys Escape
wait_for_end

want="$work/want"
printf '%s' "${bom}café.txt Crème brûlée é€"$'\r\n'"notes.txt Französisch"$'\x04\xC2\r\n'"日本語テキスト.txt 日本語の説明"$'\r\n' >"$want"
cmp "$want" "$dir/descript.ion" || {
  od -c "$dir/descript.ion" | head -20 >&2
  fail "descript.ion differs"
}
echo "PASS"
