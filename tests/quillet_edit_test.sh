#!/usr/bin/env bash
# Edits three descriptions in quillet in an 80 x 25 tmux pane (typing in
# overstrike and insert mode, Shift-marking with cut and paste, moving a
# whole description with Alt-M and Alt-P), sorts by descending size,
# saves with F2 and compares DESCRIPT.ION byte for byte. A second run
# edits, answers N to the save question after ESC and must leave the
# file as it was.
set -euo pipefail

source "$(dirname "$0")/quillet_common.sh" quillet-edit "${1:-build/bin}"

dir="$work/dir"
mkdir -p "$dir/sub" "$work/home"
printf 'hello' >"$dir/alpha.txt"
head -c 3000 /dev/zero >"$dir/beta.dat"
head -c 100 /dev/zero >"$dir/gamma.log"
printf 'x' >"$dir/.hidden"
printf 'alpha.txt First file\r\nbeta.dat Beta data file\r\n.hidden kept\r\n' >"$dir/DESCRIPT.ION"

# The description window of the row that shows name.
desc_of() { screen | grep -- "^$1 " | cut -c39-79 | sed 's/ *$//'; }

start_quillet "$dir" 1
# Entries by name: . .. sub alpha.txt beta.dat gamma.log
keys Down Down Down
wait_for 'Line     4 of     6'
# alpha.txt: overstrike "Last" over "Firs", Del the t, insert " ok" at the
# end; the pound sign is code page 437 9Ch, the euro sign has no byte there.
typed 'Last'
keys DC IC End
typed ' ok£€'
wait_for 'Length  13'
[[ "$(desc_of 'alpha   .txt')" == 'Last file ok£' ]] || fail "alpha: $(desc_of 'alpha   .txt')"
# beta.dat: cut "data " with Shift-marking, paste it at the start; the
# paste moves the bar on to gamma.log.
keys Down Home Right Right Right Right Right S-Right S-Right S-Right S-Right S-Right
wait_for 'Buf'
keys S-DC
[[ "$(desc_of 'beta    .dat')" == 'Beta file' ]] || fail "beta after cut: $(desc_of 'beta    .dat')"
keys Home S-IC
wait_for 'Line     6 of     6'
[[ "$(desc_of 'beta    .dat')" == 'data Beta file' ]] || fail "beta after paste: $(desc_of 'beta    .dat')"
# alpha's description moves to gamma.log with Alt-M and Alt-P.
keys Up Up M-m
wait_for 'Line     5 of     6'
keys Down M-p
[[ "$(desc_of 'gamma   .log')" == 'Last file ok£' ]] || fail "gamma: $(desc_of 'gamma   .log')"
[[ "$(desc_of 'alpha   .txt')" == '' ]] || fail "alpha not emptied"
# Descending size, then save.
keys C-r
wait_for 'R─'
keys C-s
wait_for 'Line     1 of     6'
mapfile -t rows < <(screen)
# Rows 3 to 5 hold . .. sub; the files follow, largest first.
[[ "${rows[5]:0:5}|${rows[6]:0:5}|${rows[7]:0:5}" == 'beta |gamma|alpha' ]] ||
  fail "not sorted by descending size"
keys F2
for _ in $(seq 50); do screen | grep -q 'Edit' || break; sleep 0.1; done
screen | grep -q 'Edit' && fail "still edited after F2"
keys Escape
wait_for_end
[[ "$(cat "$work/status")" == 0 ]] || fail "exit status $(cat "$work/status")"

printf 'beta.dat data Beta file\r\ngamma.log Last file ok\x9c\r\n.hidden kept\r\n' >"$work/expected"
cmp "$work/expected" "$dir/DESCRIPT.ION" || fail "DESCRIPT.ION differs: $(od -c "$dir/DESCRIPT.ION")"
[[ ! -e "$dir/DESCRIPT.OLD" ]] || fail "the backup was left behind"

# Second run: an edit dropped with N at the question after ESC.
tmux -L "$socket" kill-server 2>/dev/null || true
start_quillet "$dir" 2
keys Down Down Down Down
typed 'zz'
wait_for 'Edit'
keys Escape
wait_for 'Shall they be saved (Y/N) ?'
keys n
wait_for_end
cmp "$work/expected" "$dir/DESCRIPT.ION" || fail "DESCRIPT.ION changed after N"
echo "PASS"
