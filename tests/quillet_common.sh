# Shared set-up of quillet's terminal tests, sourced by each of them with
# its name as $1 and the build's bin directory as $2. Gives bindir, a work
# directory, the tmux socket name in $socket (the test may change it; every
# socket named through new_socket is killed at the end), and the helpers
# fail, screen and wait_for.

bindir=$(cd "${2:-build/bin}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
socket_base="$1-$$"
sockets=()

# Names a tmux socket of this test and makes it the current one.
new_socket() {
  socket="$socket_base$1"
  sockets+=("$socket")
}
new_socket ""

cleanup() {
  local s
  for s in "${sockets[@]}"; do tmux -L "$s" kill-server 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  tmux -L "$socket" capture-pane -p -t 0 >&2 2>/dev/null || true
  exit 1
}

screen() { tmux -L "$socket" capture-pane -p -t 0; }

# Waits up to ten seconds for a text to show on the screen.
wait_for() {
  local pattern=$1
  for _ in $(seq 100); do
    if screen | grep -q -- "$pattern"; then return 0; fi
    sleep 0.1
  done
  fail "waited in vain for: $pattern"
}

# Sends tmux key names, one at a time.
keys() {
  local key
  for key in "$@"; do
    tmux -L "$socket" send-keys -t 0 "$key"
    sleep 0.05
  done
}

# Types a text literally.
typed() { tmux -L "$socket" send-keys -t 0 -l "$1"; sleep 0.1; }

# Starts quillet in directory $1 in a tmux server (80 x 25) of its own on a
# new socket named with suffix $2, under locale ${3:-C}, and waits for its
# first screen. Its exit status lands in $work/status.
start_quillet() {
  local dir=$1 suffix=$2 locale=${3:-C}
  new_socket "-$suffix"
  rm -f "$work/status"
  cat >"$work/run.sh" <<RUN
cd "$dir"
"$bindir/quillet"
echo \$? >"$work/status"
RUN
  tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 \
    "env -i HOME=$work/home XDG_CONFIG_HOME=$work/home TERM=tmux-256color TZ=UTC LC_ALL=$locale PATH=/usr/bin:/bin bash $work/run.sh; sleep 600"
  wait_for 'ESC exits'
  sleep 0.2
}

# Waits up to ten seconds for quillet to end.
wait_for_end() {
  for _ in $(seq 100); do
    [[ -s "$work/status" ]] && return 0
    sleep 0.1
  done
  fail "quillet did not end"
}
