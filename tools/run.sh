#!/usr/bin/env bash
# Sets up, builds the program, opens the sample project and saves it again
# (listing its layouts, designs and objects), prints the sample project's
# disc sheet through the print path to a PDF file, then starts the designer
# headless on the sample project (or on the arguments given).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash tools/setup.sh
jobs="$(nproc)"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
./build/default/bin/kvproject samples/summer.kvd build/default/summer-saved.kvd
# The sample printed as a user prints from the command line: a control file
# with a Print element naming the PDF file to print to.
out="$root/build/default/summer.pdf"
control="$root/build/default/summer-print.xml"
cat >"$control" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Korvaline-Control><Filename>$root/samples/summer.kvd</Filename><Print><ToFile>$out</ToFile><HidePrintingDialog/></Print></Korvaline-Control>
XML
rm -f "$out"
if ./build/default/bin/kvl "-@:$control"; then
  echo "printed samples/summer.kvd to $out"
else
  echo "printing samples/summer.kvd to $out failed" >&2
fi
# Without arguments the designer opens the sample project.
if [ "$#" -eq 0 ]; then set -- "$root/samples/summer.kvd"; fi
GX_TRACE="${GX_TRACE:-1}" ./build/default/bin/kvl "$@"
