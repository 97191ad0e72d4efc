#!/usr/bin/env bash
# Installs what is missing, builds in Release and converts PDFs into out/.
#   ./run.sh               converts samples/sample.pdf
#   ./run.sh FILE.pdf...   converts the given files
#   ./run.sh --gui         starts the desktop program
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/deps.sh"
"$top/scripts/build.sh" >/dev/null
app=${LEXARO_BUILD_DIR:-$top/build}/app
if [ "${1:-}" = "--gui" ]; then
  shift
  exec "$app/lexaro" "$@"
fi
[ $# -gt 0 ] || set -- "$top/samples/sample.pdf"
mkdir -p "$top/out"
exec "$app/lexaro-convert" -o "$top/out" "$@"
