#!/usr/bin/env bash
# Runs quillet in an 80 x 25 tmux pane after the pane's normal screen was
# filled with lines of its own. F9 at the drive prompt selects drive C:,
# and Alt-S shows the shell message on the top row of a cleared normal
# screen, with none of the earlier lines left.
set -euo pipefail

source "$(dirname "$0")/quillet_common.sh" quillet-shell-drive "${1:-build/bin}"

mkdir -p "$work/c/on-c" "$work/d" "$work/ini" "$work/home"
printf 'x' >"$work/d/on-d.txt"
printf 'x' >"$work/c/on-c.txt"
cat >"$work/ini/KESTRA.INI" <<INI
[drives]
c=$work/c
d=$work/d
INI

cat >"$work/run.sh" <<RUN
cd "$work/d"
for i in \$(seq 30); do echo "earlier line \$i"; done
"$bindir/quillet"
echo \$? >"$work/status"
RUN

tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 \
  "env -i HOME=$work/home XDG_CONFIG_HOME=$work/home KESTRA=$work/ini TERM=tmux-256color TZ=UTC LC_ALL=C PATH=/usr/bin:/bin COMSPEC=/bin/sh bash $work/run.sh; sleep 600"

wait_for 'ESC exits'
wait_for 'on-d    .txt'

# F9 at the drive prompt is drive C:.
tmux -L "$socket" send-keys -t 0 M-l
wait_for 'New drive letter (A..'
tmux -L "$socket" send-keys -t 0 F9
wait_for 'on-c    .txt'
[[ $(screen | sed -n 2p) == "$work/c/"* ]] || fail "F9 did not change to drive C:"

# The shell message stands alone on the top row of the normal screen.
tmux -L "$socket" send-keys -t 0 M-s
wait_for "Type \`exit' to return to QUILLET."
for _ in $(seq 50); do
  [[ $(screen | sed -n 1p) == "Type \`exit' to return to QUILLET." ]] && break
  sleep 0.1
done
[[ $(screen | sed -n 1p) == "Type \`exit' to return to QUILLET." ]] ||
  fail "the shell message is not on the top row"
if screen | grep -q 'earlier line'; then fail "the normal screen was not cleared"; fi

tmux -L "$socket" send-keys -t 0 "exit" Enter
wait_for 'ESC exits'
tmux -L "$socket" send-keys -t 0 Escape
for _ in $(seq 100); do
  [[ -s "$work/status" ]] && break
  sleep 0.1
done
[[ "$(cat "$work/status" 2>/dev/null)" == 0 ]] || fail "quillet did not end with status 0"
echo "PASS"
