#!/usr/bin/env bash
# End-to-end: trakka on a real terminal (tmux, 80 x 25): the pager prompt,
# a key that continues, Ctrl-C at the prompt, and 78-column lines.
cd "$(dirname "$0")/.." || exit 1
source tests/trakka_common.sh "$@"
write_ini
W=$T/work
SOCKET=
SOCKETS=()
cleanup() {
  for s in "${SOCKETS[@]}"; do tmux -L "$s" kill-server 2>/dev/null; done
  chmod -R u+rwx "$T"
  rm -rf "$T"
}
trap cleanup EXIT

# Thirty files with descriptions longer than the 33 columns left for them.
D=$T/con/d
mkdir -p "$D"
for i in $(seq -w 1 30); do
  printf 'x' > "$D/f$i.txt"
  printf 'f%s.txt Description number %s of a file that goes on and on\r\n' "$i" "$i" \
    >> "$D/descript.ion"
done
touch -d '2024-03-05 14:07:00' "$D"/f*.txt
touch -d '2024-03-01 09:15:00' "$D/descript.ion" "$D" "$T/con"

# start NAME ARGS...: runs trakka in a fresh 80 x 25 session; its status
# goes to $W/NAME.status.
start() {
  local name=$1
  shift
  cat > "$W/$name.sh" <<EOF
export TZ=UTC LC_ALL=C HOME=$HOME XDG_CONFIG_HOME=$XDG_CONFIG_HOME KESTRA=$KESTRA COMSPEC=$COMSPEC
stty -g > "$W/$name.stty-before"
"$TRAKKA" $*
status=\$?
stty -g > "$W/$name.stty-after"
echo \$status > "$W/$name.status"
sleep 60
EOF
  [ -n "$SOCKET" ] && tmux -L "$SOCKET" kill-server 2>/dev/null
  SOCKET=trakka-test-$$-$name
  SOCKETS+=("$SOCKET")
  tmux -L "$SOCKET" new-session -d -x 80 -y 25 "bash $W/$name.sh"
}

screen() { tmux -L "$SOCKET" capture-pane -p; }

# wait_for TEXT: waits up to 5 seconds for TEXT on the screen.
wait_for() {
  for _ in $(seq 1 50); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

# wait_status NAME: waits up to 5 seconds for the run's status.
wait_status() {
  for _ in $(seq 1 50); do
    [ -s "$W/$1.status" ] && { cat "$W/$1.status"; return; }
    sleep 0.1
  done
  echo none
}

line() {  # the entry line of file NN as the console shows it: 78 columns
  printf 'f%s     .txt           1  5.03.24 14:07 .... Description number %s of a file t\n' "$1" "$1"
}

# --- the prompt comes when header plus lines reach 24 ------------------------
start pager -p "$D/"
{
  header "Filename  = *.*." "Path     = @/con/d/"
  printf '\n@/con/d/\n'
  printf '.                  <DIR>  1.03.24  9:15 ....\n'
  printf '..                 <DIR>  1.03.24  9:15 ....\n'
  for i in $(seq -w 1 13); do line "$i"; done
  printf -- '-- more --\n'
} > "$W/page1.exp"
if wait_for "-- more --"; then
  screen > "$W/page1.out"
  check "first page" "$W/page1.exp" "$W/page1.out"
else
  echo "FAIL no prompt"; screen; FAILURES=$((FAILURES + 1))
fi
if [ "$(line 01 | tr -d '\n' | wc -c)" -eq 78 ] && screen | grep -qxF "$(line 01)"; then
  echo "ok   lines are 78 columns on 80"
else
  echo "FAIL line width"; FAILURES=$((FAILURES + 1))
fi

# Any key continues. The next prompt would come after 23 more lines; the
# rest (f14 to f30, the total, the separator and the totals) is 20 lines,
# so none comes. The screen then shows the last 24 lines of the output
# above the cursor's empty row.
tmux -L "$SOCKET" send-keys x
check_status "pager run" 0 "$(wait_status pager)"
{
  for i in $(seq -w 10 30); do line "$i"; done
  printf '  32 entries,         30 Bytes\n'
  printf -- '------------------------------------------------\n'
  printf '    32 files,         30 Bytes\n'
} > "$W/page2.exp"
screen | sed -n '1,24p' > "$W/page2.out"
check "after a key" "$W/page2.exp" "$W/page2.out"

# --- Ctrl-C at the prompt ends the run with the break message ----------------
start brk -p "$D/"
if wait_for "-- more --"; then
  tmux -L "$SOCKET" send-keys C-c
  check_status "Ctrl-C at the prompt" 255 "$(wait_status brk)"
  check "terminal mode restored after a break" "$W/brk.stty-before" "$W/brk.stty-after"
  if screen | grep -qxF " EXITING - User broke out of program."; then
    echo "ok   break message"
  else
    echo "FAIL break message"; screen; FAILURES=$((FAILURES + 1))
  fi
  if screen | grep -qF "f14"; then
    echo "FAIL listing went on after the break"; FAILURES=$((FAILURES + 1))
  else
    echo "ok   nothing listed after the break"
  fi
else
  echo "FAIL no prompt for the break test"; FAILURES=$((FAILURES + 1))
fi

# --- "dopage" turns paging on without -p; the terminal mode comes back --------
write_ini "sortcriteria=name" "[trakka]" "dopage=y" "hilightmore=n"
start dopage "$D/"
if wait_for "-- more --"; then
  tmux -L "$SOCKET" send-keys q
  check_status "dopage run" 0 "$(wait_status dopage)"
  check "terminal mode restored" "$W/dopage.stty-before" "$W/dopage.stty-after"
else
  echo "FAIL dopage gave no prompt"; FAILURES=$((FAILURES + 1))
fi

finish
