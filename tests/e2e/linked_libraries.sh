#!/usr/bin/env bash
# The programs start without the print libraries: cairo, fontconfig and
# libcups are loaded when a PDF or a spooler queue is first used, so none
# of them (nor what they bring: X11, gnutls, krb5) is among the libraries
# the dynamic loader maps at start.
set -euo pipefail
. "$(dirname "$0")/lib.sh"
e2e_begin "$1"
fail() { echo "linked libraries e2e: $*"; exit 1; }

command -v readelf >/dev/null || fail "readelf missing (Debian binutils)"
for prog in kv kvcheck kvdemo; do
  [ -x "$build/$prog" ] || fail "$build/$prog missing"
  needed="$(readelf -d "$build/$prog" | grep NEEDED)" || fail "$prog: readelf found no NEEDED entries"
  if grep -Ei 'cairo|fontconfig|cups|pixman|freetype' <<<"$needed"; then
    fail "$prog is linked against a print library"
  fi
  # The terminal library stays linked: the check reads the right list.
  grep -q 'ncurses' <<<"$needed" || fail "$prog: no ncurses among its libraries; readelf said: $needed"
done
echo "ok"
