#!/usr/bin/env bash
# The real kv binary in tmux in a 132x43 window on the demo data: the main
# menu and the draw menu keep their 80x25 screen at the top left with the
# rest of the window blank; View Draw and the Order of Play take the whole
# window, follow it when it is made 80x24 and larger again, and give the
# 80x25 screen back when they are left.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
e2e_begin "$1" large
tmux_flags=(-u)
# Characters, not bytes, in the widths below.
export LC_ALL=C.UTF-8

# The widest line of the window (tmux leaves out trailing blanks).
widest() {
  local line most=0
  while IFS= read -r line; do
    [ "${#line}" -gt "$most" ] && most="${#line}"
  done < <(screen)
  echo "$most"
}
# wait_widest N: until the widest line of the window is N characters.
wait_widest() {
  for _ in $(seq 1 100); do
    [ "$(widest)" = "$1" ] && return 0
    sleep 0.1
  done
  echo "the widest line is $(widest) characters, not $1"
  screen
  exit 1
}
# wait_within N: until no line of the window is wider than N characters.
wait_within() {
  for _ in $(seq 1 100); do
    [ "$(widest)" -le "$1" ] && return 0
    sleep 0.1
  done
  echo "the widest line is $(widest) characters, more than $1"
  screen
  exit 1
}
# The text of window row n (0 = the first).
row() { screen | sed -n "$(($1 + 1))p"; }

e2e_start_pane 132 43 LANG=C.UTF-8
tm send-keys -t kv "cd $work && $build/kvdemo . >/dev/null && echo READY" Enter
wait_for READY
tm send-keys -t kv "clear; $kv; echo EXIT=\$?" Enter
wait_for "Main Menu"
wait_for "Quit"
wait_within 80
row 0 | grep -qF "╔" || { echo "the header band is not on the first row"; screen; exit 1; }

# Tournament 1 made current, then View Draw of the women's singles (32
# lines): the frame across the whole window, five rounds across.
keys Enter
wait_for "No       Title"
type_text 1
keys Enter
wait_for "Players"
keys Escape Escape
wait_for "Main Menu"
keys Right Down Enter
wait_for "TA         Draw  A"
type_text 2
keys Enter
wait_for "Women's Singles"
keys End Enter
wait_for "Event 2 Women's Singles"
wait_widest 132
row 4 | grep -qE "of [0-9]+ ═╗$" || { echo "the frame does not reach the right edge"; screen; exit 1; }
row 42 | grep -qF "Enter match" || { echo "the help line is not on the last row"; screen; exit 1; }
# The header band across the window; the find prompt centred on it (its
# box at column 14, row 12 of the 80x25 screen moved by 26 and 9), gone
# again with Esc.
row 0 | grep -qE "═{100}╗" || { echo "the header band is not across the window"; screen; exit 1; }
keys F
wait_for "Find player:"
row 22 | grep -qE "^.{40}║ Find player:" || { echo "the find prompt is not centred"; screen; exit 1; }
keys Escape
wait_gone "Find player:"

# Made 80x24: the view is laid out again in 80 columns, then in 132 again.
tm resize-window -t kv -x 80 -y 24
wait_widest 80
wait_for "Event 2 Women's Singles"
row 23 | grep -qF "Enter match" || { echo "the help line is not on row 24"; screen; exit 1; }
tm resize-window -t kv -x 132 -y 43
wait_widest 132
row 42 | grep -qF "Enter match" || { echo "the help line is not on the last row"; screen; exit 1; }

# Left: the draw menu in its 80x25 screen.
keys Escape
wait_gone "Event 2 Women's Singles"
wait_within 80
keys Escape Escape
wait_for "Main Menu"

# The Order of Play of the first day: six courts across.
keys Home
for _ in 1 2 3 4 5 6 7; do keys Down; done
keys Enter
wait_for "Order of Play"
keys Enter Enter
wait_for "Time  "
wait_widest 132
row 8 | grep -qF "LAKE Ct 4" || { echo "the sixth court is not shown"; screen; exit 1; }
keys Escape Escape
wait_for "Main Menu"
wait_within 80

keys End Enter
wait_for "EXIT=0"
"$build/kvcheck" "$work" >/dev/null || { echo "data folder unsound"; "$build/kvcheck" "$work"; exit 1; }
echo "e2e large terminal: ok"
