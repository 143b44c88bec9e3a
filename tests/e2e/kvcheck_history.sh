#!/usr/bin/env bash
# The history of changes from outside kv: a draw made in kv is listed by
# kvcheck --history and verified from its seed by kvcheck --verify-draws
# (0); a byte changed in its draw area is reported (1); kvcheck --undo
# --yes puts the event file back byte for byte and --redo does the draw
# again; a folder kv is working on, a script without --yes and wrong
# arguments are refused (2).
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
e2e_begin "$1" history
fail() { echo "kvcheck history e2e: $*"; exit 1; }

(cd "$work" && "$build/kvdemo" >/dev/null) || fail "kvdemo failed"
cp "$work/T01/E03.DTA" "$work/e03.before"
out="$("$build/kvcheck" --history "$work")" || fail "an empty history: $out"
echo "$out" | grep -q ": 0 changes kept" || fail "the sample left a history: $out"

# Tournament 1, Draw Events, event 3 (Men's Doubles, undrawn), TA.
e2e_start_pane 80 25
tm send-keys -t kv "cd $work && echo READY" Enter
wait_for READY
tm send-keys -t kv "clear; $kv; echo EXIT=\$?" Enter
wait_for "Main Menu"
keys Enter
type_text 1
keys Enter Escape Escape
wait_for "Main Menu"
keys Right Down Enter
wait_for "Draw Events"
type_text 3
keys Enter Home Enter
sleep 0.5
set +e
"$build/kvcheck" --undo --yes "$work" >/dev/null 2>"$work/busy.txt"
busy=$?
set -e
[ "$busy" = 2 ] || fail "an undo beside a running kv gave status $busy"
grep -q "in use by another kv" "$work/busy.txt" || fail "no reason for the refusal: $(cat "$work/busy.txt")"
keys Escape Escape
wait_for "Main Menu"
keys End Enter
wait_for "EXIT=0"
cp "$work/T01/E03.DTA" "$work/e03.after"
cmp -s "$work/e03.before" "$work/e03.after" && fail "the draw changed nothing"

out="$("$build/kvcheck" --history "$work")" || fail "history: $out"
echo "$out" | head -n 1 | grep -q "  Draw: Men's Doubles (TA, 16 lines)$" || fail "no draw line: $out"
out="$("$build/kvcheck" --verify-draws "$work")" || fail "the fresh draw does not verify: $out"
echo "$out" | grep -q "^T01/E03.DTA Men's Doubles: exactly the draw seed [0-9]* gives" ||
  fail "no verified line: $out"

# A byte of the draw area (a player number of the first node), changed.
printf '\x7f' | dd of="$work/T01/E03.DTA" bs=1 seek=$((256 + 2)) conv=notrunc status=none
set +e
out="$("$build/kvcheck" --verify-draws "$work")"
status=$?
set -e
[ "$status" = 1 ] || fail "a changed draw gave status $status: $out"
echo "$out" | grep -q "^T01/E03.DTA Men's Doubles: differs from the draw seed" ||
  fail "no line for the changed draw: $out"
set +e
out="$("$build/kvcheck" --undo --yes "$work")"
status=$?
set -e
[ "$status" = 1 ] || fail "an undo over a changed file gave status $status: $out"
echo "$out" | grep -q "^refused: T01/E03.DTA has changed since" || fail "no refusal: $out"
cp "$work/e03.after" "$work/T01/E03.DTA"

set +e
"$build/kvcheck" --undo "$work" </dev/null >/dev/null 2>&1
s1=$?
"$build/kvcheck" --history "$work" extra 2>/dev/null
s2=$?
"$build/kvcheck" --undo --yes "$work/none" >/dev/null 2>&1
s3=$?
set -e
[ "$s1" = 2 ] || fail "an undo without --yes in a script gave status $s1"
[ "$s2" = 2 ] || fail "a second folder gave status $s2"
[ "$s3" = 2 ] || fail "a missing folder gave status $s3"
cmp -s "$work/T01/E03.DTA" "$work/e03.after" || fail "a refused undo changed the file"

out="$("$build/kvcheck" --undo --yes "$work")" || fail "undo: $out"
echo "$out" | grep -q "^undone: Draw: Men's Doubles (TA, 16 lines)" || fail "no undone line: $out"
cmp -s "$work/T01/E03.DTA" "$work/e03.before" || fail "the undo did not put the event back"
out="$("$build/kvcheck" --history "$work")" || fail "history after the undo: $out"
echo "$out" | grep -q "(undone)" || fail "the undone change is not marked: $out"
out="$("$build/kvcheck" --redo --yes "$work")" || fail "redo: $out"
cmp -s "$work/T01/E03.DTA" "$work/e03.after" || fail "the redo did not draw the event again"
"$build/kvcheck" --verify-draws "$work" >/dev/null || fail "the redone draw does not verify"
echo "e2e kvcheck history: ok"
