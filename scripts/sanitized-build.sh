#!/usr/bin/env bash
# Configures (once) and builds the sanitized engine-only build into $1.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$1
if [ ! -f "$build/CMakeCache.txt" ]; then
  args=(-DLEXARO_ENGINE_ONLY=ON -DLEXARO_SANITIZE=address,undefined -DCMAKE_BUILD_TYPE=RelWithDebInfo)
  if command -v clang++ >/dev/null; then
    args+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLEXARO_FUZZ=ON)
  fi
  command -v ccache >/dev/null &&
    args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$top" -B "$build" -G Ninja "${args[@]}" >/dev/null
fi
nice -n 5 cmake --build "$build" -j "$(nproc)"
