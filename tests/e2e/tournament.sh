#!/usr/bin/env bash
# The real kv binary in tmux: add a tournament and an event on a new data
# folder, quit, start again and find both again.
set -euo pipefail
build="$(cd "$1" && pwd)"
kv="$build/kv"
command -v tmux >/dev/null || { echo "tmux missing"; exit 1; }
work="$(mktemp -d)"
sock="kv-e2e-tourn-$$"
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
type_text() { tm send-keys -t kv -l "$1"; sleep 0.15; }

tm new-session -d -s kv -x 80 -y 25 "env -i TERM=xterm-256color PATH=/usr/bin:/bin HOME=$work HISTFILE=/dev/null bash --norc --noprofile"
tm send-keys -t kv "cd $work && echo READY" Enter
wait_for READY

# First run: a new data folder, a tournament and an event.
tm send-keys -t kv "$kv -i; echo EXIT=\$?" Enter
wait_for "New data Files Created"
wait_gone "New data Files Created"
keys Enter
wait_for "No       Title"
type_text 1
keys Enter
wait_for "Add NEW Tournament (Y/N) ?"
keys y
wait_for "31-12-"
type_text "Summer Open"
keys Enter Escape
wait_for "Summer Open"
keys Escape
wait_for "Main Menu"
keys Down Enter
wait_for "Event Details"
type_text 1
keys Enter
type_text S
keys Enter
type_text M
keys Enter Enter Enter
type_text "Mens Singles"
keys Enter Escape F1
wait_for "  1 M S     Mens Singles"
keys Escape Escape
wait_for "Main Menu"
keys End Enter
wait_for "EXIT=0"
[ -f "$work/T01/E01.DTA" ] || { echo "event file missing"; exit 1; }
[ "$(stat -c %s "$work/TOURN.DTA")" = 6160 ] || { echo "TOURN.DTA has the wrong size"; exit 1; }

# Second run: both are found again.
tm send-keys -t kv "clear; $kv; echo EXIT=\$?" Enter
wait_for "Main Menu"
keys Enter F2
wait_for " 1  Summer Open"
keys Enter
wait_gone "Tournament Name"
wait_for "Summer Open"
keys Escape Escape
wait_for "Main Menu"
keys Down Enter
wait_for "Event Details"
keys F1
wait_for "  1 M S     Mens Singles"
keys Escape Escape
wait_for "Main Menu"
keys End Enter
wait_for "EXIT=0"
echo "e2e tournament: ok"
