#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test through CTest.
# Sources that differ from .clang-format fail it before the build.
# FUZZ_SECONDS sets how long each fuzz target runs (0 skips them); when
# fuzzing is asked for and the targets cannot be built, the script fails.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
fuzz_seconds="${FUZZ_SECONDS:-30}"
fuzz_packages=()
[ "$fuzz_seconds" -gt 0 ] && fuzz_packages=("${KV_FUZZ_PACKAGES[@]}")
kv_install_missing "${KV_BUILD_PACKAGES[@]}" "${KV_TEST_PACKAGES[@]}" "${KV_WEB_TEST_PACKAGES[@]}" \
  "${fuzz_packages[@]}"
kv_install_node

scripts/check_format.sh

jobs="$(nproc)"
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON >/dev/null
cmake --build build/test -j"$jobs"

# The fuzz targets build while the tests run, at a low priority: they take
# the cores the tests leave idle (the last long tests), and wait otherwise.
fuzz_build=""
stop_fuzz_build() { [ -n "$fuzz_build" ] && kill -- -"$fuzz_build" 2>/dev/null; true; }
if [ "$fuzz_seconds" -gt 0 ]; then
  command -v clang++ >/dev/null || { echo "fuzzing asked for, but clang++ is missing"; exit 1; }
  CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_FUZZ=ON \
    -DKV_TESTS=OFF >/dev/null
  # A process group of its own, so that a failed test run stops all of it.
  setsid nice -n 15 cmake --build build/fuzz -j"$jobs" >build/fuzz-build.log 2>&1 &
  fuzz_build=$!
fi

# The tests' scratch folders go to memory where the machine has a tmpfs:
# a sync there returns at once, and no test can tell it from a disk (a test
# kills processes, never the machine). A small tmpfs (a container's 64 MB
# /dev/shm) would fill up under the tests running side by side, so it must
# have room to spare; otherwise the tests use the usual temporary folder.
scratch=""
shm_free_kib="$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')"
if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "${shm_free_kib:-0}" -ge 2097152 ]; then
  scratch="$(mktemp -d /dev/shm/kv-test-XXXXXX)"
fi
trap 'stop_fuzz_build; [ -z "$scratch" ] || rm -rf "$scratch"' EXIT

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(
  [ -z "$scratch" ] || export TMPDIR="$scratch"
  ctest --test-dir build/test --output-on-failure -j"$jobs"
)

if [ "$fuzz_seconds" -gt 0 ]; then
  if ! wait "$fuzz_build"; then
    fuzz_build=""
    cat build/fuzz-build.log
    echo "fuzzing asked for, but the targets did not build"
    exit 1
  fi
  fuzz_build=""
  echo "Fuzz targets built"
  # One target per fuzz_*.cpp; a source without its program fails the run.
  # The targets run side by side, as many at a time as there are cores.
  names=()
  for src in fuzz/fuzz_*.cpp; do
    name="$(basename "$src" .cpp)"
    [ -x "build/fuzz/fuzz/$name" ] || { echo "fuzzing asked for, but $name was not built"; exit 1; }
    names+=("$name")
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
  printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} bash -c 'fuzz_one "$1"' _ {} || exit 1
fi
