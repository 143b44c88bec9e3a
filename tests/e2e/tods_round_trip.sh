#!/usr/bin/env bash
# kvtods round trip over every draw kind of the sample (Compass, TA with a
# feed-in consolation, TA played to its final, round robin, Masters, KEL,
# undrawn events): export, import, export again.
#  - into the sample's own folder (a new slot, players matched by their ID):
#    the second file equals the first but for the tournament's ids, and
#    every imported event file's draw area is byte for byte the original's;
#  - into an empty folder (players added): the files agree with the
#    players' ids aside;
#  - a dry run lists and writes nothing; kvcheck finds every folder sound.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
fail() { echo "kvtods round trip: $*"; exit 1; }

mkdir "$work/demo"
"$build/kvdemo" "$work/demo" >/dev/null || fail "kvdemo failed"
"$build/kvtods" export "$work/demo" -t 1 -o "$work/a.json" || fail "export failed"

before="$(md5sum "$work/demo/TOURN.DTA")"
out="$("$build/kvtods" import "$work/a.json" "$work/demo" --dry-run)" || fail "dry run failed: $out"
echo "$out" | grep -q "^matched: /participants/0 " || fail "dry run matched nobody: $out"
echo "$out" | grep -q "dry run, nothing written" || fail "dry run said: $out"
[ "$before" = "$(md5sum "$work/demo/TOURN.DTA")" ] || fail "the dry run wrote TOURN.DTA"

out="$("$build/kvtods" import "$work/a.json" "$work/demo")" || fail "import failed: $out"
echo "$out" | grep -q "imported as tournament 2" || fail "import said: $out"
echo "$out" | grep -q "^added:" && fail "the sample's own players were added again: $out"
"$build/kvcheck" "$work/demo" >/dev/null || fail "the folder is not sound after the import"
"$build/kvtods" export "$work/demo" -t 2 -o "$work/b.json" || fail "second export failed"
sed 's/kv-t02/kv-t01/g' "$work/b.json" | cmp -s - "$work/a.json" ||
  fail "the second export differs: $(sed 's/kv-t02/kv-t01/g' "$work/b.json" | diff - "$work/a.json" | head)"
for f in "$work"/demo/T01/E*.DTA; do
  n="$(basename "$f")"
  cmp -s <(tail -c +257 "$f") <(tail -c +257 "$work/demo/T02/$n") ||
    fail "the draw area of $n differs"
done

mkdir "$work/empty"
"$build/kvtods" import "$work/a.json" "$work/empty" >"$work/empty.out" || fail "import into an empty folder failed"
grep -q "^added:" "$work/empty.out" || fail "no player added into the empty folder"
"$build/kvcheck" "$work/empty" >/dev/null || fail "the empty folder is not sound after the import"
"$build/kvtods" export "$work/empty" -t 1 -o "$work/c.json" || fail "export from the empty folder failed"
strip() { sed -E 's/kv-p[0-9-]+|kv-person-[0-9]+/ID/g' "$1"; }
cmp -s <(strip "$work/a.json") <(strip "$work/c.json") ||
  fail "the empty folder's export differs: $(diff <(strip "$work/a.json") <(strip "$work/c.json") | head)"

# Ids repeat from one export to the next.
"$build/kvtods" export "$work/demo" -t 1 -o "$work/a2.json"
cmp -s "$work/a.json" "$work/a2.json" || fail "a second export of the same tournament differs"
echo "kvtods round trip: ok"
