#!/usr/bin/env bash
# Prints the md5 of every part inside each .docx the converter writes for the
# sample, the PDF fixtures and the benchmark documents. Parts, not the zip:
# the zip entries carry a timestamp. Diff two runs to prove a change kept every
# output byte.
#
#   scripts/output-md5.sh [BUILD_DIR] [WORK_DIR]
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${LEXARO_BUILD_DIR:-$top/build}}
work=${2:-$(mktemp -d)}
convert=$build/app/lexaro-convert
[ -x "$convert" ] || { echo "no converter at $convert" >&2; exit 2; }

bench=$work/bench-pdfs
if [ ! -f "$bench/text500.pdf" ]; then
  mkdir -p "$bench"
  /usr/bin/python3 "$top/bench/make_pdfs.py" "$bench" >/dev/null || exit 2
fi

inputs=("$top/samples/sample.pdf")
while IFS= read -r f; do inputs+=("$f"); done < <(cd "$top" && find tests/fixtures -name '*.pdf' | sort | sed "s|^|$top/|")
for f in "$bench"/*.pdf; do inputs+=("$f"); done

for pdf in "${inputs[@]}"; do
  case $pdf in
    "$top"/*) name=${pdf#"$top"/} ;;
    *) name=bench/$(basename "$pdf") ;;
  esac
  out=$work/out/$name
  rm -rf "$out"; mkdir -p "$out"
  if ! "$convert" -o "$out" "$pdf" >/dev/null 2>"$out.err"; then
    echo "$name: does not convert ($(sed "s|$top/||g" "$out.err" | head -c 100 | tr '\n' ' '))"
    continue
  fi
  for docx in "$out"/*.docx; do
    parts=$out/parts
    rm -rf "$parts"; mkdir -p "$parts"
    unzip -q "$docx" -d "$parts"
    (cd "$parts" && find . -type f | sort | while IFS= read -r p; do
      echo "$name:${p#./} $(md5sum < "$p" | cut -d' ' -f1)"
    done)
  done
done
