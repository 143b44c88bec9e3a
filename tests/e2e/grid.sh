#!/usr/bin/env bash
# The real kv binary in tmux on the demo folder: Edit Draw shows the women's
# singles with its bracket, two entries are exchanged and saved and are found
# so when the editor opens again, and the men's Compass draw shows its main
# section, and View Draw shows its sections; a locality is added on the
# postcodes screen and found with its lookup; the checker finds the folder
# sound afterwards.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
e2e_begin "$1" grid
# The entry on grid row n (0 = the first), without the line characters.
grid_row() { screen | sed -n "$((10 + $1))p" | cut -c15-54 | sed 's/─*$//; s/ *$//'; }

e2e_start_pane 80 25 LANG=C.UTF-8
tm send-keys -t kv "cd $work && $build/kvdemo . >/dev/null && echo READY" Enter
wait_for READY
tm send-keys -t kv "clear; $kv; echo EXIT=\$?" Enter
wait_for "Main Menu"

# Tournament 1 made current.
keys Enter
wait_for "No       Title"
type_text 1
keys Enter
wait_for "Players"
keys Escape Escape
wait_for "Main Menu"

# The women's singles (18 entries in a draw of 32) in the grid editor (the
# item above View Draw, the last).
keys Right Down Enter
wait_for "TA         Draw  A"
type_text 2
keys Enter
wait_for "Women's Singles"
keys End Up Enter
wait_for "< Line   1 of  18  F1 for Details >"
for glyph in "┐" "┘" "┴" "┬" "│"; do
  screen | grep -qF "$glyph" || { echo "no $glyph in the bracket"; screen; exit 1; }
done
first="$(grid_row 0)"
second="$(grid_row 1)"
[ -n "$first" ] && [ -n "$second" ] && [ "$first" != "$second" ] ||
  { echo "rows not shown: '$first' '$second'"; screen; exit 1; }
keys Enter Down Enter Escape Escape
wait_for "Save or Abandon (S/A) ?"
keys s
wait_gone "F1 for Details"
keys End Up Enter
wait_for "< Line   1 of  18  F1 for Details >"
[ "$(grid_row 0)" = "$second" ] && [ "$(grid_row 1)" = "$first" ] ||
  { echo "not exchanged: '$(grid_row 0)' '$(grid_row 1)'"; screen; exit 1; }
# Nothing changed this time: Esc leaves at once.
keys Escape
wait_gone "F1 for Details"
# The men's singles, a Compass draw of 24: its main section alone.
keys Escape
type_text 1
keys Enter
wait_for "Men's Singles"
keys End Up Enter
wait_for "< Line   1 of  24  F1 for Details >"
keys Escape
wait_gone "F1 for Details"
# View Draw of it: the East section in line characters, then the next by Tab.
keys End Enter
wait_for "Event 1 Men's Singles: East"
screen | grep -qF "├" || { echo "no match tee in View Draw"; screen; exit 1; }
keys Tab
wait_for "Men's Singles: North East"
keys Escape
wait_gone "View Draw"
keys Escape Escape
wait_for "Main Menu"

# Postcodes: a new locality, then found with the lookup list.
keys End Up Enter
wait_for "Post Codes"
type_text "Zzyzx Flats"
keys Enter
type_text nsw
keys Enter
type_text 2999
keys Enter Escape
type_text zzy
keys F2
wait_for "Zzyzx Flats               NSW 2999"
keys Enter Escape Escape
wait_for "Main Menu"
keys End Enter
wait_for "EXIT=0"
"$build/kvcheck" "$work" >/dev/null || { echo "data folder unsound"; "$build/kvcheck" "$work"; exit 1; }
echo "e2e grid: ok"
