#!/usr/bin/env bash
# SIGTERM and SIGHUP shut kv down in order (exit 0), terminal restored.
set -euo pipefail
build="$(cd "$1" && pwd)"
kv="$build/kv"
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
for sig in TERM HUP; do
  rm -f "$work/status"
  mkdir -p "$work/$sig"
  tm new-session -d -s "kv$sig" -x 80 -y 25 "cd $work/$sig && TERM=xterm-256color $kv -i; echo \$? > $work/status; sleep 2"
  for _ in $(seq 1 50); do
    tm capture-pane -p -t "kv$sig" | grep -qF "Main Menu" && break
    sleep 0.1
  done
  pane="$(tm display -p -t "kv$sig" '#{pane_pid}')"
  pid="$(pgrep -P "$pane" -f "$kv" | head -1)"
  [ -n "$pid" ] || { echo "kv not running"; exit 1; }
  kill -"$sig" "$pid"
  for _ in $(seq 1 50); do
    [ -s "$work/status" ] && break
    sleep 0.1
  done
  [ "$(cat "$work/status" 2>/dev/null)" = "0" ] || { echo "SIG$sig: status $(cat "$work/status" 2>/dev/null)"; exit 1; }
  tm kill-session -t "kv$sig" || true
done
echo "e2e signals: ok"
