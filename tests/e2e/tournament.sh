#!/usr/bin/env bash
# The real kv binary in tmux: add a tournament and an event on a new data
# folder, quit, start again and find both again.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
e2e_begin "$1" tourn

e2e_start_pane 80 25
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
