#!/usr/bin/env bash
# Builds in Release and measures lexaro-convert on generated benchmark PDFs.
#   ./bench.sh                speed, peak memory and -j 2 batch speed-up
#   ./bench.sh --fidelity     round trip through LibreOffice (installs
#                             libreoffice-writer-nogui the first time)
#   ./bench.sh --batch        lexaro-batch on a local cluster against
#                             lexaro-convert -j 2, and 1 against 2 workers
#   ./bench.sh --structure    paragraphs, headings, lists and table cells of
#                             known documents converted back (--layout)
#   ./bench.sh --reps 5 ...   more runs per figure; --help for the rest
# The PDFs are generated once into build/bench-data/.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
build=${LEXARO_BUILD_DIR:-$top/build}

for arg in "$@"; do
  if [ "$arg" = "-h" ] || [ "$arg" = "--help" ]; then
    exec /usr/bin/python3 "$top/bench/bench.py" --help
  fi
done

"$top/scripts/deps.sh"
log=$(mktemp)
if ! LEXARO_BUILD_DIR=$build "$top/scripts/build.sh" >"$log" 2>&1; then
  cat "$log"
  rm -f "$log"
  echo "bench.sh: the build failed" >&2
  exit 1
fi
rm -f "$log"
type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
[ "$type" = "Release" ] || echo "bench.sh: warning: $build is a '$type' build, not Release; the times mean little" >&2

for arg in "$@"; do
  if [ "$arg" = "--fidelity" ] || [ "$arg" = "--structure" ]; then
    "$top/bench/install-libreoffice.sh"
  fi
done

exec /usr/bin/python3 "$top/bench/bench.py" --app "$build/app" --data "$build/bench-data" "$@"
