#!/usr/bin/env bash
# The kvdemo and kvcheck programs: the demo fills a folder that the checker
# finds sound (0); a damaged counter is found (1); no data folder (2).
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
fail() { echo "kvcheck e2e: $*"; exit 1; }

(cd "$work" && "$build/kvdemo" >/dev/null) || fail "kvdemo failed"
out="$("$build/kvcheck" "$work")" || fail "demo folder not sound: $out"
case "$out" in *": sound ("*) ;; *) fail "unexpected summary: $out" ;; esac
(cd "$work" && "$build/kvcheck" >/dev/null) || fail "default folder not checked"
if "$build/kvdemo" "$work" 2>/dev/null; then fail "kvdemo filled a folder twice"; fi

# Tournament 1's entry total, one too many.
printf '\x63' | dd of="$work/TOURN.DTA" bs=1 seek=60 conv=notrunc status=none
set +e
out="$("$build/kvcheck" "$work")"
status=$?
set -e
[ "$status" = 1 ] || fail "damage gave status $status"
echo "$out" | grep -q "^TOURN.DTA tournament 1: entries 99, its events add up to" ||
  fail "no line for the damage: $out"

set +e
"$build/kvcheck" "$work/none" 2>/dev/null
status=$?
set -e
[ "$status" = 2 ] || fail "a missing folder gave status $status"
echo "e2e kvcheck: ok"
