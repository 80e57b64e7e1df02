#!/usr/bin/env bash
# Runs quillet in an 80 x 25 tmux pane, opens the shell with Alt-S, checks
# that the shell gets the terminal as it was before quillet started
# (settings, normal screen, mouse reporting off, a visible cursor), leaves
# it with `exit', and checks that the list, the alternate screen, the
# mouse reporting and the cursor shape come back. After ESC the terminal
# settings are as before.
set -euo pipefail

source "$(dirname "$0")/quillet_common.sh" quillet-shell "${1:-build/bin}"

# The list's ".." is a directory nothing else writes to, so that its time
# stays the same while the test writes its files into $work.
dir="$work/top/dir"
mkdir -p "$dir/sub" "$work/home"
printf 'hello' >"$dir/alpha.txt"
printf 'alpha.txt First file\r\n' >"$dir/descript.ion"

cat >"$work/run.sh" <<RUN
cd "$dir"
stty -a >"$work/before"
"$bindir/quillet"
echo \$? >"$work/status"
stty -a >"$work/after"
RUN

tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 \
  "env -i HOME=$work/home XDG_CONFIG_HOME=$work/home TERM=tmux-256color TZ=UTC LC_ALL=C PATH=/usr/bin:/bin COMSPEC=/bin/sh bash $work/run.sh; sleep 600"

flag() { tmux -L "$socket" display-message -p -t 0 "#{$1}"; }
wait_file() {
  for _ in $(seq 100); do
    [[ -s "$1" ]] && return 0
    sleep 0.1
  done
  fail "no file $1"
}

# The screen once it has stopped changing.
settled_screen() {
  local last now
  last=$(screen)
  for _ in $(seq 50); do
    sleep 0.2
    now=$(screen)
    [[ "$now" == "$last" ]] && { printf '%s\n' "$now"; return 0; }
    last=$now
  done
  fail "the screen never settled"
}

wait_for 'ESC exits'
settled_screen >"$work/list-before"
[[ $(flag alternate_on) == 1 ]] || fail "quillet is not on the alternate screen"
mouse_before=$(flag mouse_any_flag)
# Everything the pane is sent from here on.
tmux -L "$socket" pipe-pane -o -t 0 "cat >>'$work/output'"

tmux -L "$socket" send-keys -t 0 M-s
wait_for "Type \`exit' to return to QUILLET."
[[ $(flag alternate_on) == 0 ]] || fail "the shell runs on the alternate screen"
[[ $(flag mouse_any_flag) == 0 ]] || fail "mouse reporting left on for the shell"
[[ $(flag cursor_flag) == 1 ]] || fail "the cursor is hidden in the shell"
tmux -L "$socket" send-keys -t 0 "stty -a >'$work/inshell'" Enter
wait_file "$work/inshell"
diff "$work/before" "$work/inshell" >&2 || fail "terminal settings in the shell differ"

tmux -L "$socket" send-keys -t 0 "exit" Enter
wait_for 'ESC exits'
for _ in $(seq 50); do
  printf '%s\n' "$(screen)" >"$work/list-after"
  cmp -s "$work/list-before" "$work/list-after" && break
  sleep 0.2
done
diff "$work/list-before" "$work/list-after" >&2 || fail "the list is not drawn again"
[[ $(flag alternate_on) == 1 ]] || fail "the alternate screen is not back"
[[ $(flag mouse_any_flag) == "$mouse_before" ]] || fail "mouse reporting not back"
[[ $(flag cursor_flag) == 1 ]] || fail "the cursor is hidden"
# The terminal's own cursor shape went to the shell (ESC [ 0 q), and the
# editor's block cursor (ESC [ 2 q) came back afterwards.
tmux -L "$socket" pipe-pane -t 0
od -An -c "$work/output" | tr -d ' \n' >"$work/output.chars"
grep -q '033\[0q.*033\[2q' "$work/output.chars" || fail "cursor shape not restored"

tmux -L "$socket" send-keys -t 0 Escape
wait_file "$work/after"
[[ "$(cat "$work/status")" == 0 ]] || fail "exit status $(cat "$work/status")"
diff "$work/before" "$work/after" >&2 || fail "terminal settings differ after the exit"
echo "PASS"
