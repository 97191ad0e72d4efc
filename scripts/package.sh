#!/usr/bin/env bash
# Makes the Debian package lexaro_<version>_<arch>.deb with CPack from the
# build tree and prints its path.
#   scripts/package.sh [--no-build] [OUTPUT-FOLDER]
# The build tree is build/ (or $LEXARO_BUILD_DIR); it is brought up to date
# first unless --no-build is given. The package lands in OUTPUT-FOLDER, by
# default the current folder. Install it with: sudo apt install ./lexaro_*.deb
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LEXARO_BUILD_DIR:-$top/build}
build_first=1
if [ "${1:-}" = --no-build ]; then
  build_first=0
  shift
fi
out=${1:-$PWD}

[ "$build_first" = 1 ] && LEXARO_BUILD_DIR=$build "$top/scripts/build.sh"
if [ ! -f "$build/CPackConfig.cmake" ]; then
  echo "package.sh: $build is not a configured build tree" >&2
  exit 1
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)

# CPack stages the installation in its own folder, so that packaging never
# touches the build tree and two runs do not meet.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! (cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1); then
  cat "$work/cpack.log" >&2
  exit 1
fi
shopt -s nullglob
debs=("$work"/lexaro_*.deb)
if [ ${#debs[@]} -ne 1 ]; then
  cat "$work/cpack.log" >&2
  echo "package.sh: CPack made no package" >&2
  exit 1
fi
mv -f "${debs[0]}" "$out/"
echo "$out/$(basename "${debs[0]}")"
