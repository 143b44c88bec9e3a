#!/usr/bin/env bash
# SIGTERM and SIGHUP shut kv down in order (exit 0), terminal restored: the
# shell's screen is back and the terminal modes are as they were.
set -euo pipefail
build="$(cd "$1" && pwd)"
kv="$build/kv"
command -v tmux >/dev/null || { echo "tmux missing"; exit 1; }
work="$(mktemp -d)"
sock="kv-e2e-term-$$"
cleanup() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  # The pane's shell may still be writing as the server goes; let it finish.
  for _ in $(seq 1 20); do rm -rf "$work" 2>/dev/null && break; sleep 0.1; done
  true
}
trap cleanup EXIT

tm() { tmux -L "$sock" "$@"; }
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
wait_file() {
  for _ in $(seq 1 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  echo "timed out waiting for $1"
  exit 1
}

tm new-session -d -s kv -x 80 -y 25 "env -i TERM=xterm-256color PATH=/usr/bin:/bin HOME=$work HISTFILE=/dev/null bash --norc --noprofile"
shell_pid="$(tm display -p -t kv '#{pane_pid}')"
for sig in TERM HUP; do
  dir="$work/$sig"
  mkdir -p "$dir"
  tm send-keys -t kv "clear; cd $dir && stty -g > before && echo READY-$sig" Enter
  wait_for "READY-$sig"
  tm send-keys -t kv "$kv -i; echo \$? > status; stty -g > after; echo DONE-$sig" Enter
  wait_for "Main Menu"
  pid=""
  for _ in $(seq 1 50); do
    pid="$(pgrep -P "$shell_pid" -x kv | head -1 || true)"
    [ -n "$pid" ] && break
    sleep 0.1
  done
  [ -n "$pid" ] || { echo "kv not running"; exit 1; }
  kill -"$sig" "$pid"
  wait_for "DONE-$sig"
  wait_file "$dir/after"
  [ "$(cat "$dir/status")" = "0" ] || { echo "SIG$sig: status $(cat "$dir/status")"; exit 1; }
  # The program's screen is gone and the shell's is back.
  if screen | grep -qF "Main Menu"; then echo "SIG$sig: kv screen left behind"; screen; exit 1; fi
  screen | grep -qF "READY-$sig" || { echo "SIG$sig: shell screen not restored"; screen; exit 1; }
  cmp -s "$dir/before" "$dir/after" || { echo "SIG$sig: terminal modes not restored"; exit 1; }
done
echo "e2e signals: ok"
