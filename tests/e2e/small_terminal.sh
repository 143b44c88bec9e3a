#!/usr/bin/env bash
# The real kv binary in tmux in an 80x24 window on the demo data: the main
# menu, the player screen with its pick list and the draw menu work, keys
# arrive as PuTTY and the Linux console send them and as Esc and a digit,
# accented names typed in UTF-8 come back as typed, and a window made
# too small shows a notice until it grows again.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
e2e_begin "$1" small
tmux_flags=(-u)
# Bytes as a terminal sends them in one write (hex).
raw() {
  tm send-keys -t kv -H "$@"
  sleep 0.15
}

e2e_start_pane 80 24 TERM=screen LANG=C.UTF-8
tm send-keys -t kv "cd $work && $build/kvdemo . >/dev/null && echo READY" Enter
wait_for READY
tm send-keys -t kv "clear; $kv; echo EXIT=\$?" Enter
wait_for "Main Menu"
wait_for "Quit"
rows="$(screen | wc -l)"
[ "$rows" = 24 ] || { echo "the window has $rows rows"; exit 1; }
# Row 0, the top of the header band, is the first row shown.
screen | head -n 1 | grep -qF "╔" || { echo "the header band is cut off"; screen; exit 1; }

# Tournament details; F2 as PuTTY sends it lists the tournaments.
keys Enter
wait_for "No       Title"
raw 1b 5b 31 32 7e
wait_for "Capital Summer Open"
keys Enter
wait_for "Players"
# Esc and 1 in one write (Alt-1): F1, the event list.
raw 1b 31
wait_for "Women's Singles"
keys Escape
wait_gone "Women's Singles"
keys Escape Escape
wait_for "Main Menu"

# Player details: the pick list with F2 as the Linux console sends it.
keys Home Down Down Down Enter
wait_for "Last Name"
raw 1b 5b 5b 42
wait_for "ADAMS Ian"
keys Enter
wait_for "Flinders Road"
keys Escape
# A new player with accented names, typed in UTF-8.
type_text "müller"
keys Enter
type_text "Zoë"
keys Enter Tab
type_text F
keys Enter
wait_for "MÜLLER"
wait_for "Zoë"
keys Escape Escape
wait_for "Main Menu"

# The draw menu: Home as PuTTY sends it, F2 as xterm sends it.
raw 1b 5b 31 7e
keys Right Down Enter
wait_for "TA         Draw  A"
raw 1b 4f 51
wait_for "Women's Singles"
keys Escape
keys Escape
wait_for "Main Menu"

# A window too small for the screen shows a notice, then kv again.
tm resize-window -t kv -x 80 -y 23
wait_for "kv needs a terminal of at least 80x24"
tm resize-window -t kv -x 80 -y 24
wait_for "Main Menu"

# End as the Linux console sends it, then Enter: Quit.
raw 1b 5b 34 7e
keys Enter
wait_for "EXIT=0"
"$build/kvcheck" "$work" >/dev/null || { echo "data folder unsound"; "$build/kvcheck" "$work"; exit 1; }
echo "e2e small terminal: ok"
