#!/usr/bin/env bash
# The competition factory as a peer: the sample's export loaded into it,
# its match-ups, winners, scores and schedule checked with its own
# functions; and tournaments of its mock generator (single elimination with
# byes, feed-in consolation, round robin, compass, each played part way)
# imported into kv, which must find them sound, and exported again: the
# factory must find the same match-ups, winners and games in kv's file as
# in its own, and the groups' finishing orders must agree with the
# factory's tally. A compass of 12 in 16 comes in without its rounds and
# structures of byes alone, its match-ups matched by their players; one of
# 24 in 32, whose losers go elsewhere than kv sends them, must be left out
# with its reason while its event and entries come in. Needs node
# and npm: fails without them. The mock files stay in
# the test's folder, so a failure can be replayed.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
fail() { echo "kvtods peer: $*"; exit 1; }
peer="$(cd "$(dirname "$0")/../tods/peer" && pwd)"
command -v node >/dev/null || fail "node is missing"
command -v npm >/dev/null || fail "npm is missing"
cp "$peer/package.json" "$peer/package-lock.json" "$peer"/*.js "$work/"
(cd "$work" && npm ci --no-audit --no-fund --silent >/dev/null) || fail "npm ci failed"

mkdir "$work/demo"
"$build/kvdemo" "$work/demo" >/dev/null || fail "kvdemo failed"
"$build/kvtods" export "$work/demo" -t 1 -o "$work/a.json" || fail "export failed"
(cd "$work" && node check_export.js "$work/a.json") || fail "the factory disagrees with the export"

mkdir "$work/mocks"
(cd "$work" && node make_mocks.js "$work/mocks") || fail "the mock generator failed"
for kind in single_elimination feed_in round_robin round_robin_played compass compass_byes; do
  mode=""
  [ "$kind" != compass_byes ] || mode=--by-players
  mkdir "$work/m_$kind"
  "$build/kvtods" import "$work/mocks/$kind.json" "$work/m_$kind" >"$work/$kind.out" 2>&1 ||
    fail "import of the factory's $kind tournament: $(cat "$work/$kind.out")"
  "$build/kvcheck" "$work/m_$kind" >/dev/null || fail "the $kind import is not sound"
  "$build/kvtods" export "$work/m_$kind" -t 1 -o "$work/m_$kind.json" || fail "export of the $kind import failed"
  (cd "$work" && node check_import.js "$work/mocks/$kind.json" "$work/m_$kind.json" $mode) ||
    fail "kv holds the factory's $kind tournament otherwise"
done
# A compass of 24 in 32: the factory sends the losers of West's played
# rounds by the full draw's round numbers, to South West and nowhere, where
# kv sends them to South and South West. kv leaves the draw out with its
# reason (exit 1) and takes the rest: the event with its entries, sound.
left_out=/events/0/drawDefinitions/0
for kind in compass_byes_32; do
  why="its consolation sections are not laid out as kv lays out its sections: no structure of the file takes the losers of round 3 of $left_out/structures/1"
  mkdir "$work/m_$kind"
  # A dry run finds it too, and leaves the new folder without a tournament.
  "$build/kvdemo" "$work/m_$kind" >/dev/null || fail "kvdemo failed"
  rc=0
  "$build/kvtods" import "$work/mocks/$kind.json" "$work/m_$kind" --dry-run >"$work/$kind.dry" 2>&1 || rc=$?
  [ "$rc" -eq 1 ] || fail "dry run of the factory's $kind tournament: exit $rc: $(cat "$work/$kind.dry")"
  grep -qxF "left out: $left_out: $why" "$work/$kind.dry" ||
    fail "the dry run does not find the $kind draw left out: $(cat "$work/$kind.dry")"
  [ ! -e "$work/m_$kind/T02" ] || fail "the dry run of $kind wrote a tournament"
  rc=0
  "$build/kvtods" import "$work/mocks/$kind.json" "$work/m_$kind" >"$work/$kind.out" 2>&1 || rc=$?
  [ "$rc" -eq 1 ] || fail "import of the factory's $kind tournament: exit $rc: $(cat "$work/$kind.out")"
  grep -qxF "left out: $left_out: $why" "$work/$kind.out" ||
    fail "the $kind draw is not left out with its reason: $(cat "$work/$kind.out")"
  grep -q "imported as tournament 2$" "$work/$kind.out" || fail "the rest of the $kind tournament did not come in"
  "$build/kvcheck" "$work/m_$kind" >/dev/null || fail "the $kind import is not sound"
  "$build/kvtods" export "$work/m_$kind" -t 2 -o "$work/m_$kind.json" || fail "export of the $kind import failed"
  (cd "$work" && node check_left_out.js "$work/mocks/$kind.json" "$work/m_$kind.json") ||
    fail "kv holds the rest of the factory's $kind tournament otherwise"
done
# The finishing orders kv gives the groups, part played and complete.
for kind in round_robin round_robin_played; do
  (cd "$work" && node check_export.js "$work/m_$kind.json" --groups) ||
    fail "the factory disagrees with kv's finishing order of the $kind groups"
done
echo "kvtods peer: ok"
