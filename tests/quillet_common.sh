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
