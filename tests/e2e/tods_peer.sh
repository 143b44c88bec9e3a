#!/usr/bin/env bash
# The competition factory as a peer: the sample's export loaded into it,
# its match-ups, winners, scores and schedule checked with its own
# functions; and tournaments of its mock generator imported into kv, which
# must find them sound. Needs node and npm: fails without them.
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
for kind in feed_in compass; do
  mkdir "$work/m_$kind"
  "$build/kvtods" import "$work/mocks/$kind.json" "$work/m_$kind" >"$work/$kind.out" 2>&1 ||
    fail "import of the factory's $kind tournament: $(cat "$work/$kind.out")"
  "$build/kvcheck" "$work/m_$kind" >/dev/null || fail "the $kind import is not sound"
done
echo "kvtods peer: ok"
