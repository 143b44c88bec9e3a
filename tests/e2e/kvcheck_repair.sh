#!/usr/bin/env bash
# kvcheck --repair on the demo folder: a damaged counter and a damaged index
# are mended (0), the old files are kept in the backup folder, a second run
# finds nothing to mend; damage it cannot mend is left (1); a wrong argument
# or a missing folder gives 2.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
fail() { echo "kvcheck --repair e2e: $*"; exit 1; }

(cd "$work" && "$build/kvdemo" >/dev/null) || fail "kvdemo failed"
cp "$work/TOURN.DTA" "$work/tourn.sound"
cp "$work/PLAYER.NDX" "$work/index.sound"
# Tournament 1's entry total, and the first two index entries swapped.
printf '\x63' | dd of="$work/TOURN.DTA" bs=1 seek=60 conv=notrunc status=none
first="$(dd if="$work/PLAYER.NDX" bs=1 skip=16 count=2 status=none | od -An -tx1 | tr -d ' ')"
dd if="$work/PLAYER.NDX" bs=1 skip=18 count=2 status=none |
  dd of="$work/PLAYER.NDX" bs=1 seek=16 conv=notrunc status=none
printf "\\x${first:0:2}\\x${first:2:2}" | dd of="$work/PLAYER.NDX" bs=1 seek=18 conv=notrunc status=none
cp "$work/TOURN.DTA" "$work/tourn.damaged"

out="$("$build/kvcheck" --repair "$work")" || fail "repair did not leave a sound folder: $out"
echo "$out" | grep -q "^mended: TOURN.DTA tournament 1: entries 99 -> " || fail "no entries line: $out"
echo "$out" | grep -q "^mended: PLAYER.NDX: rebuilt from PLAYER.DTA" || fail "no index line: $out"
echo "$out" | tail -n 1 | grep -q ": sound (" || fail "no sound summary: $out"
cmp -s "$work/TOURN.DTA" "$work/tourn.sound" || fail "TOURN.DTA not as before the damage"
cmp -s "$work/PLAYER.NDX" "$work/index.sound" || fail "PLAYER.NDX not as before the damage"
backup="$(ls -d "$work"/REPAIR-* | head -n 1)"
[ -n "$backup" ] || fail "no backup folder"
cmp -s "$backup/TOURN.DTA" "$work/tourn.damaged" || fail "the backup does not hold the old TOURN.DTA"

out="$("$build/kvcheck" --repair "$work")" || fail "second run: $out"
case "$out" in *mended*|*backup*) fail "second run mended something: $out" ;; esac
[ "$(ls -d "$work"/REPAIR-* | wc -l)" = 1 ] || fail "second run made a backup"

# A player's sex is primary data: reported, not mended.
printf 'X' | dd of="$work/PLAYER.DTA" bs=1 seek=$((16 + 38)) conv=notrunc status=none
set +e
out="$("$build/kvcheck" --repair "$work")"
status=$?
set -e
[ "$status" = 1 ] || fail "unmendable damage gave status $status: $out"
echo "$out" | grep -q '^not mended: PLAYER.DTA player 1: sex "X" is neither M nor F' ||
  fail "no line for the damage left: $out"

set +e
"$build/kvcheck" --repair "$work" extra 2>/dev/null
s1=$?
"$build/kvcheck" --repair "$work/none" 2>/dev/null
s2=$?
set -e
[ "$s1" = 2 ] || fail "a second folder gave status $s1"
[ "$s2" = 2 ] || fail "a missing folder gave status $s2"
echo "e2e kvcheck --repair: ok"
