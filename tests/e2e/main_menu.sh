#!/usr/bin/env bash
# The real kv binary in tmux: it starts, shows the main menu, survives
# Ctrl-C, moves the bar, and Quit exits 0 with the terminal as it was.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
e2e_begin "$1" menu

e2e_start_pane 80 25
tm send-keys -t kv "cd $work && stty -g > before && echo READY" Enter
wait_for READY
tm send-keys -t kv "$kv -i; echo EXIT=\$?; stty -g > after" Enter
wait_for "Main Menu"
wait_for "Tournament Details"
wait_for "Quit"

# -i made the data files; keys typed while its message stands are lost.
wait_gone "New data Files Created"

# Waits for text to show, failing if unwanted shows first: keys are read in
# order, so anything an earlier key did stands on the screen before it.
wait_for_without() {
  local text="$1" unwanted="$2" now
  for _ in $(seq 1 100); do
    now="$(screen)"
    if grep -qF -- "$unwanted" <<<"$now"; then echo "unexpected: $unwanted"; echo "$now"; exit 1; fi
    if grep -qF -- "$text" <<<"$now"; then return 0; fi
    sleep 0.1
  done
  echo "timed out waiting for: $text"
  screen
  exit 1
}

# Ctrl-C is a key, not an interrupt.
tm send-keys -t kv C-c
wait_for "Press Enter to select"
# Keys typed while a message stands are discarded, so wait for it to go.
wait_gone "Press Enter to select"
screen | grep -qF "Main Menu" || { echo "Ctrl-C ended kv"; screen; exit 1; }

# Modified keys the program has no use for arrive as nothing at all: not as
# stray characters, which would say "Press Enter to select" (and make the
# message discard the keys after them). Down then Enter on "Event Details",
# typed after them, then says no tournament is selected and returns to the
# menu.
tm send-keys -t kv C-Up M-Left C-PgUp M-Delete C-S-Delete
tm send-keys -t kv Down
tm send-keys -t kv Enter
wait_for_without "No Tournament selected" "Press Enter to select"
wait_gone "No Tournament selected"
screen | grep -qF "Main Menu" || { echo "menu gone after Enter"; exit 1; }
tm send-keys -t kv End
tm send-keys -t kv Enter
wait_for "EXIT=0"
screen | grep -qF "READY" || { echo "screen not restored"; screen; exit 1; }
if screen | grep -qF "Main Menu"; then echo "kv screen left behind"; screen; exit 1; fi
# The modes are written after the exit status shows.
for _ in $(seq 1 50); do [ -s "$work/after" ] && break; sleep 0.1; done
cmp -s "$work/before" "$work/after" || { echo "terminal modes not restored"; exit 1; }
echo "e2e main menu: ok"
