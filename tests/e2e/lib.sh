# shellcheck shell=bash
# Sourced by the end-to-end scripts, not run on its own: the build folder, a
# work folder that goes on exit, and for the scripts that drive kv in tmux a
# private tmux server with helpers to read its pane and type into it.

# Extra flags for every tmux call made through tm (e.g. -u).
tmux_flags=()
sock=""

# e2e_begin BUILD [NAME]: sets build (BUILD made absolute), kv and work (a new
# empty folder). With NAME, checks that tmux is there and sets sock, a socket
# of its own for this run's tmux server. Both go when the script exits.
# shellcheck disable=SC2034 # kv is for the scripts
e2e_begin() {
  build="$(cd "$1" && pwd)"
  kv="$build/kv"
  if [ $# -gt 1 ]; then
    command -v tmux >/dev/null || {
      echo "tmux missing"
      exit 1
    }
    sock="kv-e2e-$2-$$"
  fi
  work="$(mktemp -d)"
  trap e2e_cleanup EXIT
}

e2e_cleanup() {
  if [ -n "$sock" ]; then tmux -L "$sock" kill-server 2>/dev/null || true; fi
  # The pane's shell may still be writing as the server goes; let it finish.
  for _ in $(seq 1 20); do rm -rf "$work" 2>/dev/null && break; sleep 0.1; done
  true
}

# e2e_start_pane COLS ROWS [NAME=VALUE...]: the session kv in a COLS x ROWS
# window, a bare bash in an environment of its own (TERM=xterm-256color, the
# system PATH, HOME in the work folder, no history) with NAME=VALUE added;
# a TERM given there replaces the default.
e2e_start_pane() {
  local cols="$1" rows="$2" vars="TERM=xterm-256color"
  shift 2
  [ $# -eq 0 ] || vars="$vars $*"
  tm new-session -d -s kv -x "$cols" -y "$rows" \
    "env -i $vars PATH=/usr/bin:/bin HOME=$work HISTFILE=/dev/null bash --norc --noprofile"
}

tm() { tmux "${tmux_flags[@]}" -L "$sock" "$@"; }
screen() { tm capture-pane -p -t kv; }
wait_for() {
  for _ in $(seq 1 100); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "timed out waiting for: $1"
  screen
  exit 1
}
wait_gone() {
  for _ in $(seq 1 100); do
    if ! screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "still showing: $1"
  screen
  exit 1
}
# Keys one by one with a pause, so that Esc is never read as part of a
# longer sequence.
keys() {
  for k in "$@"; do
    tm send-keys -t kv "$k"
    sleep 0.15
  done
}
type_text() {
  tm send-keys -t kv -l "$1"
  sleep 0.15
}
