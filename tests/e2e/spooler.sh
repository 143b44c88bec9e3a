#!/usr/bin/env bash
# The real kv in tmux printing a draw to a real print spooler: a private
# cupsd of this run (its own configuration, spool, log, cache and state in
# the work folder, listening on a socket there and on a free loopback port)
# with a raw queue whose backend, installed here, writes each job to a file.
# The job holds exactly the bytes of FILE.nnn of the same draw, with the
# carriage return a printer gets before each line feed. A stopped queue
# (cupsdisable) and a spooler that stops answering and goes away while the
# job waits on it each ask "Abort to DOS or Retry/Fail (A/R/F) ?" with the
# spooler's reason, and Retry sends the whole job again once the queue is
# back: one whole job prints, and nothing of the failed one.
set -euo pipefail
# shellcheck source=lib.sh
. "$(dirname "$0")/lib.sh"
e2e_begin "$1" spool
fail() {
  echo "spooler e2e: $*"
  [ -n "$sock" ] && screen
  [ -f "${spool:-}/log/error_log" ] && tail -n 30 "$spool/log/error_log"
  exit 1
}

cupsd_bin="$(command -v cupsd || echo /usr/sbin/cupsd)"
[ -x "$cupsd_bin" ] || fail "cupsd missing (Debian cups-daemon)"
for tool in lpadmin lpstat cupsenable cupsdisable; do
  command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] || fail "$tool missing (Debian cups-client)"
done
PATH="$PATH:/usr/sbin"
exec_helper=/usr/lib/cups/daemon/cups-exec
[ -x "$exec_helper" ] || fail "$exec_helper missing (Debian cups-daemon)"

spool="$work/cups"
jobs="$work/jobs"
data="$work/data"
mkdir -p "$spool"/{bin/backend,bin/daemon,bin/filter,spool/tmp,cache,state,log} "$jobs" "$data"
chmod 0700 "$spool" "$jobs"
# cupsd runs every program through its exec helper, found in ServerBin.
ln -s "$exec_helper" "$spool/bin/daemon/cups-exec"
# The backend: "kvjobs:DIR" writes job N to DIR/job-N, whole or not at all.
# Owned by the user and kept from others, cupsd runs it as that user.
cat >"$spool/bin/backend/kvjobs" <<'EOF'
#!/bin/sh
[ $# -eq 0 ] && { echo 'direct kvjobs "Unknown" "kv test jobs"'; exit 0; }
dir="${DEVICE_URI#kvjobs:}"
if [ $# -ge 6 ]; then cat "$6"; else cat; fi >"$dir/.job-$1" || exit 1
mv "$dir/.job-$1" "$dir/job-$1"
EOF
chmod 0700 "$spool/bin/backend/kvjobs"

# A loopback port nobody listens on (the socket is what kv uses).
port_free() {
  local hex
  hex="$(printf ':%04X ' "$1")"
  ! grep -q "$hex" /proc/net/tcp /proc/net/tcp6 2>/dev/null
}
port=""
for _ in $(seq 1 50); do
  p=$((20000 + RANDOM % 40000))
  if port_free "$p"; then port="$p"; break; fi
done
[ -n "$port" ] || fail "no free loopback port"

cups_sock="$spool/cups.sock"
cat >"$spool/cupsd.conf" <<EOF
Listen $cups_sock
Listen 127.0.0.1:$port
LogLevel debug
Browsing No
WebInterface No
DefaultAuthType None
DirtyCleanInterval 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$spool/cups-files.conf" <<EOF
ServerRoot $spool
ServerBin $spool/bin
RequestRoot $spool/spool
TempDir $spool/spool/tmp
CacheDir $spool/cache
StateDir $spool/state
AccessLog $spool/log/access_log
ErrorLog $spool/log/error_log
PageLog $spool/log/page_log
Printcap $spool/printcap
FileDevice No
EOF

export CUPS_SERVER="$cups_sock"
cupsd_pid=""
start_cupsd() {
  "$cupsd_bin" -f -c "$spool/cupsd.conf" -s "$spool/cups-files.conf" >>"$spool/log/stdout" 2>&1 &
  cupsd_pid=$!
  for _ in $(seq 1 100); do
    if [ -S "$cups_sock" ] && lpstat -r 2>/dev/null | grep -q "is running"; then return 0; fi
    kill -0 "$cupsd_pid" 2>/dev/null || fail "cupsd did not start: $(cat "$spool/log/stdout")"
    sleep 0.1
  done
  fail "cupsd did not answer"
}
stop_cupsd() {
  local signal="${1:-TERM}"
  [ -n "$cupsd_pid" ] || return 0
  kill "-$signal" "$cupsd_pid" 2>/dev/null || true
  # A stopped spooler ends on TERM once it runs again; KILL needs no run.
  [ "$signal" = KILL ] || kill -CONT "$cupsd_pid" 2>/dev/null || true
  for _ in $(seq 1 50); do
    kill -0 "$cupsd_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$cupsd_pid" 2>/dev/null || true
  { wait "$cupsd_pid"; } 2>/dev/null || true
  cupsd_pid=""
}
cleanup() {
  stop_cupsd
  e2e_cleanup
}
trap cleanup EXIT

"$cupsd_bin" -t -c "$spool/cupsd.conf" -s "$spool/cups-files.conf" >/dev/null 2>&1 ||
  fail "cupsd refuses its configuration: $("$cupsd_bin" -t -c "$spool/cupsd.conf" -s "$spool/cups-files.conf" 2>&1)"
start_cupsd
# A queue without a driver is raw: the backend gets the job's bytes as sent.
lpadmin -p kvq -E -v "kvjobs:$jobs" 2>/dev/null || fail "lpadmin could not add the queue"
lpstat -p kvq | grep -q enabled || fail "the queue is not enabled"
# The loopback port answers too.
lpstat -h "127.0.0.1:$port" -p kvq >/dev/null || fail "no spooler on 127.0.0.1:$port"

"$build/kvdemo" "$data" >/dev/null || fail "kvdemo failed"

job_count() { find "$jobs" -name 'job-*' | wc -l; }
# Waits for job number $1 to arrive whole; sets job to its path.
wait_job() {
  for _ in $(seq 1 100); do
    if [ "$(job_count)" -ge "$1" ]; then
      job="$(ls -t "$jobs"/job-* | head -n 1)"
      return 0
    fi
    sleep 0.1
  done
  fail "job $1 did not reach the backend; queue: $(lpstat -o kvq 2>&1)"
}
# The job is FILE.001's bytes with a carriage return before each line end.
same_as_file() {
  tr -d '\r' <"$1" | cmp -s - "$data/FILE.001" || fail "$1 differs from FILE.001"
  [ "$(tr -cd '\r' <"$1" | wc -c)" -gt 100 ] || fail "$1 has no carriage returns"
  if tr '\r\n' '\001\002' <"$1" | grep -aq $'\001\\([^\002]\\|$\\)'; then
    fail "$1 has a return that no line feed follows"
  fi
}

e2e_start_pane 80 25 "CUPS_SERVER=$cups_sock"
tm send-keys -t kv "cd $data && echo READY" Enter
wait_for READY
tm send-keys -t kv "$kv; echo EXIT=\$?" Enter
wait_for "Main Menu"
keys Enter
wait_for "No       Title"
type_text 1
keys Enter
wait_for "Capital Summer Open"
keys Escape Escape
wait_for "Main Menu"
keys End Up Up Up Up Enter
wait_for "** ALL EVENTS **"
# The women's singles, TA: a draw of several sheets.
type_text 2
keys Enter
wait_for "Women's Singles"
keys Down Down Down Enter
wait_for " Select Device "
wait_for "kvq"
wait_for "FILE.001"
# The numbered file first, as the reference.
keys End Enter
wait_gone " Select Device "
for _ in $(seq 1 100); do [ -f "$data/FILE.001" ] && break; sleep 0.1; done
[ -s "$data/FILE.001" ] || fail "FILE.001 was not written"
[ "$(stat -c %s "$data/FILE.001")" -gt 8192 ] || fail "the draw is too small to fill spooler slices"

# choose_queue: Event Draws on the queue, up to "Press Space".
choose_queue() {
  keys Enter
  wait_for " Select Device "
  keys End Up Up
  wait_for "FILE.002"
  keys Enter
  wait_for "Press Space to start printing"
  screen | grep -qF "kvq" || fail "the status pop-up does not name the queue"
}
prompt="Abort to DOS or Retry/Fail (A/R/F) ?"

# 1. A job to the queue reaches the backend, byte for byte.
choose_queue
keys Space
wait_job 1
wait_gone "Hit any key to stop printing"
same_as_file "$job"
grep -q "Create-Job successful-ok" "$spool/log/access_log" || fail "no Create-Job in the access log"
[ ! -e "$data/FILE.002" ] || fail "the queue's job went to a file"

# 2. A stopped queue asks; Retry once it is started prints the whole job.
cupsdisable kvq
choose_queue
keys Space
wait_for "$prompt"
screen | grep -qF "Write fault: Queue stopped" || fail "the prompt gives no reason"
sleep 0.3
[ "$(job_count)" = 1 ] || fail "a job reached the stopped queue's backend"
[ -z "$(lpstat -o kvq)" ] || fail "a job waits in the stopped queue: $(lpstat -o kvq)"
cupsenable kvq
keys r
wait_job 2
wait_gone "Hit any key to stop printing"
same_as_file "$job"

# 3. The spooler stops answering while the job waits on it, then goes away.
choose_queue
kill -STOP "$cupsd_pid"
keys Space
wait_for "Hit any key to stop printing"
sleep 0.5
stop_cupsd KILL
wait_for "$prompt"
screen | grep -qF "Write fault: Print spooler not answering" || fail "no write fault when the spooler went away"
keys r
# Retry without a spooler asks again.
wait_for "$prompt"
screen | grep -qF "Write fault: Print spooler not answering" || fail "no write fault without a spooler"
start_cupsd
keys r
wait_job 3
wait_gone "Hit any key to stop printing"
same_as_file "$job"
sleep 0.5
[ "$(job_count)" = 3 ] || fail "the failed job printed as well: $(ls "$jobs")"
[ -z "$(lpstat -o kvq 2>/dev/null)" ] || fail "jobs left in the queue: $(lpstat -o kvq)"

keys Escape Escape
wait_for "Main Menu"
keys End Enter
wait_for "EXIT=0"
[ ! -e "$data/FILE.002" ] || fail "a queue's job went to a file"
echo "e2e spooler: ok"
