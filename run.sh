#!/usr/bin/env bash
# Installs what is missing, builds a release kv and starts it on demo/.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
kv_install_missing "${KV_BUILD_PACKAGES[@]}"

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKV_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)"

bin="$PWD/build/release"
if [ ! -d demo ]; then
  mkdir demo
  # The demo tool creates the data files and fills them with a sample.
  "$bin/kvdemo" demo
  cp examples/KV.PRM examples/*.PDF demo/
fi
cd demo
exec "$bin/kv" "$@"
