#!/usr/bin/env bash
# Prints a project to one PDF file through the designer's print path, every
# layout it has: each layout is printed by a control file that selects it,
# then the pages are joined in layout order.
#   tools/print-sample.sh BIN-DIR PROJECT LAYOUTS OUT.pdf
# BIN-DIR holds kvl; LAYOUTS is how many layouts PROJECT has. Paths are
# made absolute (a control file names absolute paths). The designer's own
# output goes to standard error; on success nothing else is printed.
set -euo pipefail
if [ "$#" -ne 4 ]; then
  echo "usage: print-sample.sh BIN-DIR PROJECT LAYOUTS OUT.pdf" >&2
  exit 2
fi
bin="$(cd "$1" && pwd)"
# Folders with their links resolved, so that one file has one name here.
project="$(cd "$(dirname "$2")" && pwd -P)/$(basename "$2")"
layouts="$3"
out="$(cd "$(dirname "$4")" && pwd -P)/$(basename "$4")"
case "$layouts" in '' | *[!0-9]*) echo "print-sample: LAYOUTS is no number: $layouts" >&2; exit 2 ;; esac
# The output never replaces the project (by any name) or a read-only file.
if [ "$out" = "$project" ] || { [ -e "$out" ] && [ "$out" -ef "$project" ]; }; then
  echo "print-sample: OUT.pdf is the project itself" >&2
  exit 2
fi
# Read-only by its mode bits (test -w says yes to root for any file).
if [ -f "$out" ] && [ ! -L "$out" ] && [ -z "$(find "$out" -maxdepth 0 -perm -u=w)" ]; then
  echo "print-sample: OUT.pdf is read-only: $out" >&2
  exit 2
fi
work="$(mktemp -d "$(dirname "$out")/.print-sample.XXXXXX")"
trap 'rm -rf "$work"' EXIT
items=()
parts=()
for ((n = 0; n < layouts; n++)); do
  cat >"$work/layout$n.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Korvaline-Control><Filename>$project</Filename><Print><ToFile>$work/layout$n.pdf</ToFile>
<HidePrintingDialog/><Select><Stock>$n</Stock></Select></Print></Korvaline-Control>
XML
  items+=("-@:$work/layout$n.xml")
  parts+=("$work/layout$n.pdf")
done
"$bin/kvl" "${items[@]}" >&2
for p in "${parts[@]}"; do
  [ -s "$p" ] || { echo "print-sample: the designer wrote no $(basename "$p")" >&2; exit 1; }
done
# Written beside its target and moved into place whole.
qpdf --empty --pages "${parts[@]}" -- "$work/all.pdf"
mv -f "$work/all.pdf" "$out"
