#!/usr/bin/env bash
# The kvexport and kvimport programs: an exported register imported again
# is unchanged (0); a refused row is a line and status 1; a dry run writes
# nothing; wrong arguments are status 2; a long file in a pipe gets plain
# progress lines on stderr.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
fail() { echo "kvimport e2e: $*"; exit 1; }
status_of() {
  set +e
  "$@" >"$work/out" 2>"$work/err"
  status=$?
  set -e
}

mkdir "$work/d"
"$build/kvdemo" "$work/d" >/dev/null || fail "kvdemo failed"
"$build/kvexport" players "$work/d" -o "$work/players.csv" 2>/dev/null || fail "export failed"
head -c 3 "$work/players.csv" | od -An -tx1 | grep -q "ef bb bf" || fail "no byte order mark"
out="$("$build/kvimport" players "$work/players.csv" "$work/d")" || fail "re-import: $out"
echo "$out" | grep -q "320 rows: 0 added, 0 updated, 320 unchanged, 0 refused" ||
  fail "re-import not unchanged: $out"
"$build/kvexport" postcodes "$work/d" >"$work/postcodes.csv" 2>/dev/null
out="$("$build/kvimport" postcodes "$work/postcodes.csv" "$work/d")" || fail "postcodes: $out"
echo "$out" | grep -q "0 added, 0 updated, 474 unchanged, 0 refused" || fail "postcodes: $out"

printf 'Last Name;First Name;DOB;Gender\r\nNew;Ann;31/12/1990;F\r\nOld;Bob;01/02/15;M\r\n' \
  >"$work/new.csv"
before="$(cat "$work/d/PLAYER.DTA" "$work/d/PLAYER.NDX" | md5sum)"
status_of "$build/kvimport" players "$work/new.csv" "$work/d" --dry-run
[ "$status" = 1 ] || fail "dry run with a refused row gave status $status"
grep -q "new.csv line 3, column 3 (DOB): \"01/02/15\" has a two-digit year" "$work/out" ||
  fail "no line for the refused row: $(cat "$work/out")"
grep -q "1 added, 0 updated, 0 unchanged, 1 refused (dry run: nothing written)" "$work/out" ||
  fail "dry run summary: $(cat "$work/out")"
[ "$(cat "$work/d/PLAYER.DTA" "$work/d/PLAYER.NDX" | md5sum)" = "$before" ] ||
  fail "the dry run wrote"
status_of "$build/kvimport" players "$work/new.csv" "$work/d"
[ "$status" = 1 ] || fail "import with a refused row gave status $status"
"$build/kvcheck" "$work/d" >/dev/null || fail "the folder is not sound after the import"

for args in "" "players" "people $work/new.csv $work/d" "players $work/new.csv $work/d --bogus" \
  "entries $work/new.csv $work/d" "players $work/none.csv $work/d" "players $work/new.csv $work/none"; do
  # shellcheck disable=SC2086
  status_of "$build/kvimport" $args
  [ "$status" = 2 ] || fail "kvimport $args gave status $status"
done
status_of "$build/kvexport" people "$work/d"
[ "$status" = 2 ] || fail "kvexport people gave status $status"
"$build/kvimport" --help | grep -q "^Usage: kvimport players" || fail "no usage"
"$build/kvexport" --help | grep -q "^Usage: kvexport" || fail "no usage"

# A long file through a pipe: plain lines, no bar.
{
  echo "surname,given_name,sex,address_1"
  for i in $(seq 1 6000); do echo "Zed,Ann,F,$i Long Road Somewhere Far Away From Here"; done
} >"$work/long.csv"
status_of "$build/kvimport" players "$work/long.csv" "$work/d" --dry-run
grep -q "^kvimport: reading$" "$work/err" || fail "no progress lines: $(cat "$work/err")"
if grep -q $'\r' "$work/err"; then fail "a bar in a pipe"; fi
echo "e2e kvimport: ok"
