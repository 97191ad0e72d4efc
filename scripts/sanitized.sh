#!/usr/bin/env bash
# Builds Kelpra and the engine alone with AddressSanitizer and
# UndefinedBehaviorSanitizer into BUILD (default build-sanitized/), runs the
# threads test, and fuzzes the conversion for LEXARO_FUZZ_SECONDS (default
# 60) when clang is there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-sanitized}
"$top/scripts/sanitized-build.sh" "$build"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
"$build/tests/engine_threads"
if [ -x "$build/tests/conversion_fuzzer" ]; then
  # A fixed seed: the suite repeats its run; scripts/fuzz.sh alone explores.
  LEXARO_FUZZ_SEED=${LEXARO_FUZZ_SEED:-1} LEXARO_SANITIZED_BUILD=$build "$top/scripts/fuzz.sh" "${LEXARO_FUZZ_SECONDS:-60}"
else
  echo "clang not found: fuzzing skipped"
fi
