#!/usr/bin/env bash
# SIGTERM and SIGHUP shut kv down in order (exit 0), terminal restored: the
# shell's screen is back and the terminal modes are as they were.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
e2e_begin "$1" term

wait_file() {
  for _ in $(seq 1 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  echo "timed out waiting for $1"
  exit 1
}

e2e_start_pane 80 25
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
