#!/usr/bin/env bash
# Usage: scripts/fuzz.sh SECONDS
# Fuzzes the whole conversion of one PDF from memory for SECONDS, starting
# from the test fixtures. Found crashes land in the sanitized build's
# fuzz/crashes/ folder; the corpus grows in fuzz/corpus/. LEXARO_FUZZ_SEED
# fixes libFuzzer's random seed, so a run from an empty corpus repeats.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: scripts/fuzz.sh SECONDS}
build=${LEXARO_SANITIZED_BUILD:-$top/build-sanitized}
command -v clang++ >/dev/null || { echo "fuzz.sh: clang is needed" >&2; exit 1; }
[ -x "$build/tests/conversion_fuzzer" ] || "$top/scripts/sanitized-build.sh" "$build"
corpus=$build/fuzz/corpus
seeds=$build/fuzz/seeds
mkdir -p "$corpus" "$seeds" "$build/fuzz/crashes"
find "$top/tests/fixtures" "$top/samples" -name '*.pdf' -size -2M -exec cp -f {} "$seeds/" \;
export ASAN_OPTIONS=detect_leaks=0:${ASAN_OPTIONS:-}
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cd "$build/fuzz"
"$build/tests/conversion_fuzzer" "$corpus" "$seeds" -max_total_time="$seconds" -timeout=60 \
  -rss_limit_mb=2048 -max_len=1048576 -artifact_prefix=crashes/ -print_final_stats=1 \
  ${LEXARO_FUZZ_SEED:+-seed=$LEXARO_FUZZ_SEED}
