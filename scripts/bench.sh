#!/usr/bin/env bash
# Installs what the benchmarks need, builds a release kv_bench and runs it;
# arguments go to Google Benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
kv_install_missing "${KV_BUILD_PACKAGES[@]}" "${KV_BENCH_PACKAGES[@]}"
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DKV_BENCH=ON -DKV_TESTS=OFF >/dev/null
cmake --build build/bench -j"$(nproc)"
exec build/bench/bench/kv_bench "$@"
