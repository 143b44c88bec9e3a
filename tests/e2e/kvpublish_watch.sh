#!/usr/bin/env bash
# kvpublish --watch beside the real kv: a change kv stores reaches the site;
# while a journal lies in the folder (a change unfinished, or a kv killed
# in the middle of one) nothing is published; a publish killed at any
# moment leaves the site it replaced, whole.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
e2e_begin "$1" publish
publish="$build/kvpublish"
data="$work/data"
site="$work/site"
mkdir "$data"
"$build/kvdemo" "$data" >/dev/null

live() { readlink "$site" 2>/dev/null || true; }
moved_from() { [ "$(live)" != "$1" ]; }
# until_true SECONDS COMMAND...: polls COMMAND every 0.1 s.
until_true() {
  local tenths=$(($1 * 10))
  shift
  for _ in $(seq 1 "$tenths"); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}
# Every page of the live tree is whole: as many files as a full publish
# writes, each page ending its document: the last 8 bytes of every page
# (one tail for all of them, each under its "==> name <==" line) hold
# "</html>".
site_whole() {
  [ "$(find -L "$site/" -type f | wc -l)" = "$files" ] || return 1
  local pages
  pages="$(find -L "$site/" -name '*.html' | wc -l)"
  [ "$pages" -gt 0 ] || return 1
  find -L "$site/" -name '*.html' -print0 | xargs -0 tail -v -c 8 |
    awk -v pages="$pages" '
      /^==> .* <==$/ { if (seen && !ended) bad = 1; seen++; ended = 0; next }
      /<\/html>/ { ended = 1 }
      END { exit (bad || (seen && !ended) || seen != pages) }'
}

"$publish" --watch "$data" -o "$site" >"$work/watch.log" 2>&1 &
watcher=$!
trap 'kill "$watcher" 2>/dev/null || true; e2e_cleanup' EXIT
until_true 20 grep -q "files" "$work/watch.log" || { echo "no first publish"; cat "$work/watch.log"; exit 1; }
files="$(find -L "$site/" -type f | wc -l)"
site_whole || { echo "the first site is not whole"; exit 1; }

# A journal in the folder: the change is unfinished, nothing is published.
first="$(live)"
printf 'unfinished' >"$data/KV.JNL"
for _ in $(seq 1 15); do
  [ "$(live)" = "$first" ] || { echo "published while a journal was present"; exit 1; }
  sleep 0.1
done
rm "$data/KV.JNL"
until_true 10 moved_from "$first" || { echo "no publish after the journal went"; cat "$work/watch.log"; exit 1; }

# A change stored by kv: a new event appears on the tournament's page.
e2e_start_pane 80 25
tm send-keys -t kv "cd $data && echo READY" Enter
wait_for READY
tm send-keys -t kv "$kv; echo EXIT=\$?" Enter
wait_for "Main Menu"
keys Enter F2
wait_for " 1  Capital Summer Open"
keys Enter
wait_gone "Tournament Name"
keys Escape Escape
wait_for "Main Menu"
keys Down Enter
wait_for "Event Details"
type_text 9
keys Enter
type_text S
keys Enter
type_text M
keys Enter Enter Enter
type_text "Web Check Singles"
keys Enter Escape F1
wait_for "Web Check Singles"
keys Escape Escape
wait_for "Main Menu"
until_true 10 grep -q "Web Check Singles" "$site/t01/index.html" ||
  { echo "the event kv stored did not reach the site"; cat "$work/watch.log"; exit 1; }
[ -f "$site/t01/events/09-web-check-singles.html" ] || { echo "no page for the new event"; exit 1; }
keys End Enter
wait_for "EXIT=0"
kill -TERM "$watcher"
wait "$watcher" || { echo "the watch did not end cleanly on SIGTERM"; exit 1; }

# Publishes killed at moments spread over their run: the site stays whole.
files="$(find -L "$site/" -type f | wc -l)"
for delay in 0.00 0.02 0.05 0.08 0.12 0.16 0.2 0.25 0.3 0.4; do
  before="$(live)"
  "$publish" "$data" -o "$site" >/dev/null 2>&1 &
  pid=$!
  sleep "$delay"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  now="$(live)"
  [ -n "$now" ] || { echo "the site's link is gone after a kill at $delay s"; exit 1; }
  site_whole || { echo "a kill at $delay s left a site that is not whole ($now, was $before)"; exit 1; }
done
# The next publish clears what the killed ones left.
"$publish" "$data" -o "$site" >/dev/null
[ "$(find "$site.trees" -mindepth 1 -maxdepth 1 | wc -l)" = 1 ] || { echo "old trees left"; exit 1; }
echo "kvpublish watch: ok"
