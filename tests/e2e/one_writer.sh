#!/usr/bin/env bash
# A second kv on a folder the first is using is refused (exit 2, the folder
# and the first one's process id named) and leaves the folder as it was; a
# signal that ends kv gives the terminal back first.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
e2e_begin "$1" lock
mkdir -p "$work/data"
tm new-session -d -s kv -x 80 -y 25 "cd $work/data && TERM=xterm-256color $kv -i; echo \$? > $work/status; sleep 5"
for _ in $(seq 1 50); do
  screen | grep -qF "Main Menu" && break
  sleep 0.1
done
pane="$(tm display -p -t kv '#{pane_pid}')"
pid="$(pgrep -P "$pane" -f "$kv" | head -1)"
[ -n "$pid" ] || { echo "kv not running"; exit 1; }
before="$(cd "$work/data" && find . -type f ! -name KV.LCK -exec md5sum {} + | sort)"
set +e
err="$(cd "$work/data" && "$kv" 2>&1 </dev/null)"
status=$?
set -e
[ "$status" = "2" ] || { echo "second kv: status $status"; exit 1; }
[ "$err" = "kv: the data folder . is in use by another kv (process $pid)" ] || { echo "second kv said: $err"; exit 1; }
after="$(cd "$work/data" && find . -type f ! -name KV.LCK -exec md5sum {} + | sort)"
[ "$before" = "$after" ] || { echo "the folder changed"; exit 1; }
# A signal that would end kv at once: the terminal is given back first.
kill -USR1 "$pid"
for _ in $(seq 1 50); do
  [ -s "$work/status" ] && break
  sleep 0.1
done
[ -s "$work/status" ] || { echo "kv did not end"; exit 1; }
screen | grep -qF "Main Menu" && { echo "terminal not restored"; exit 1; }
echo "e2e one writer: ok"
