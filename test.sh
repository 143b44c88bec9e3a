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
# The test build keeps line tables only (-g1): a sanitizer's stack trace
# still names file and line, and the sources compile faster. lld, where it
# is installed, links the large test programs in a fraction of ld's time.
linker=()
command -v ld.lld >/dev/null && linker=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  "${linker[@]}" >/dev/null
cmake --build build/test -j"$jobs"

# The fuzz targets build while the tests run, at a low priority, and run as
# soon as they are built: they take the cores the tests leave idle (the last
# long tests), and wait otherwise. Each target runs for its time on the clock,
# so the targets start only once the tests leave most cores idle or end
# (scripts/fuzz_all.sh): the tests' tail and the fuzzing overlap.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fuzz_job=""
stop_fuzz() { [ -n "$fuzz_job" ] && kill -- -"$fuzz_job" 2>/dev/null; true; }
if [ "$fuzz_seconds" -gt 0 ]; then
  command -v clang++ >/dev/null || { echo "fuzzing asked for, but clang++ is missing"; exit 1; }
  CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_FUZZ=ON \
    -DKV_TESTS=OFF -DCMAKE_CXX_FLAGS_DEBUG=-g1 "${linker[@]}" >/dev/null
  rm -f build/fuzz-go
  # A process group of its own, so that a failed test run stops all of it.
  FUZZ_SECONDS="$fuzz_seconds" FUZZ_JOBS="$jobs" setsid nice -n 15 scripts/fuzz_all.sh \
    >build/fuzz-run.log 2>&1 &
  fuzz_job=$!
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
trap 'stop_fuzz; [ -z "$scratch" ] || rm -rf "$scratch"' EXIT

(
  [ -z "$scratch" ] || export TMPDIR="$scratch"
  ctest --test-dir build/test --output-on-failure -j"$jobs"
)
touch build/fuzz-go

if [ "$fuzz_seconds" -gt 0 ]; then
  status=0
  wait "$fuzz_job" || status=$?
  fuzz_job=""
  cat build/fuzz-run.log
  exit "$status"
fi
