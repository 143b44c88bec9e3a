#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test through CTest.
# FUZZ_SECONDS sets how long each fuzz target runs (0 skips them).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
kv_install_missing "${KV_BUILD_PACKAGES[@]}" "${KV_TEST_PACKAGES[@]}"

jobs="$(nproc)"
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON >/dev/null
cmake --build build/test -j"$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build/test --output-on-failure -j"$jobs"

fuzz_seconds="${FUZZ_SECONDS:-30}"
if command -v clang++ >/dev/null && [ "$fuzz_seconds" -gt 0 ] && [ -n "$(ls fuzz/*.cpp 2>/dev/null)" ]; then
  CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON -DKV_FUZZ=ON \
    -DKV_TESTS=OFF >/dev/null
  cmake --build build/fuzz -j"$jobs"
  for target in build/fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name="$(basename "$target")"
    corpus="fuzz/corpus/${name#fuzz_}"
    work="build/fuzz/corpus/${name#fuzz_}"
    mkdir -p "$work"
    echo "Fuzzing $name for ${fuzz_seconds}s"
    dirs=("$work")
    [ -d "$corpus" ] && dirs+=("$corpus")
    "$target" -max_total_time="$fuzz_seconds" -print_final_stats=0 "${dirs[@]}" >"$work.log" 2>&1 ||
      { tail -n 40 "$work.log"; echo "$name found a fault"; exit 1; }
    tail -n 1 "$work.log"
  done
fi
