#!/usr/bin/env bash
# Builds the fuzz targets in build/fuzz (configured by test.sh) and runs each
# for FUZZ_SECONDS, FUZZ_JOBS of them side by side. test.sh starts it beside
# the tests: the targets start once the tests leave most cores idle, or when
# the file build/fuzz-go appears (test.sh writes it when the tests end).
# Exit status 0 when every target ran clean, 1 otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz_seconds="${FUZZ_SECONDS:?}"
jobs="${FUZZ_JOBS:-$(nproc)}"

if ! cmake --build build/fuzz -j"$jobs" >build/fuzz-build.log 2>&1; then
  cat build/fuzz-build.log
  echo "fuzzing asked for, but the targets did not build"
  exit 1
fi
echo "Fuzz targets built"

# One target per fuzz_*.cpp; a source without its program fails the run.
names=()
for src in fuzz/fuzz_*.cpp; do
  name="$(basename "$src" .cpp)"
  [ -x "build/fuzz/fuzz/$name" ] || { echo "fuzzing asked for, but $name was not built"; exit 1; }
  names+=("$name")
done

# Each target runs for its time on the clock, so it waits for the cores:
# the runnable tasks, sampled over two seconds, below half the cores.
idle_samples=0
while [ ! -e build/fuzz-go ] && [ "$idle_samples" -lt 4 ]; do
  running="$(awk '$1 == "procs_running" { print $2 }' /proc/stat)"
  if [ "$((running * 2))" -lt "$jobs" ]; then
    idle_samples=$((idle_samples + 1))
  else
    idle_samples=0
  fi
  sleep 0.5
done

fuzz_one() {
  local name="$1" target="build/fuzz/fuzz/$1"
  local corpus="fuzz/corpus/${name#fuzz_}" work="build/fuzz/corpus/${name#fuzz_}"
  mkdir -p "$work"
  local dirs=("$work")
  [ -d "$corpus" ] && dirs+=("$corpus")
  # An input that makes a target fail is saved beside the log; copied to
  # fuzz/corpus/<target>/ it is replayed on every later run.
  if "$target" -max_total_time="$fuzz_seconds" -print_final_stats=0 -artifact_prefix="$work-" \
    "${dirs[@]}" >"$work.log" 2>&1; then
    echo "$name: $(tail -n 1 "$work.log")"
  else
    tail -n 40 "$work.log"
    echo "$name found a fault (input saved as $work-crash-*)"
    return 1
  fi
}
echo "Fuzzing ${#names[@]} targets for ${fuzz_seconds}s each, $jobs at a time"
export fuzz_seconds
export -f fuzz_one
printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} bash -c 'fuzz_one "$1"' _ {}
