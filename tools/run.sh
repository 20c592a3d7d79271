#!/usr/bin/env bash
# Sets up, builds the two programs it runs (the designer and the renderer,
# with the libraries and the stock files they need) and the programs the
# README's tour runs (no tests, no other tools), prints every layout of the
# sample project to one PDF file through
# the designer's print path, renders the sample to a PNG picture, then starts
# the designer on the sample project (or on the arguments given): on the
# display when one is named, else headless.
# Compiler output goes to build/default/build.log; GX_TRACE=1 turns the
# designer's trace on.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash tools/setup.sh
out="$root/build/default"
bin="$out/bin"
mkdir -p "$out"
log="$out/build.log"
fail() {
  echo "run: $1 (last lines of $log:)" >&2
  tail -n 30 "$log" >&2
  exit 1
}
echo "run: building kvl, kvrender and the tour's programs (compiler output in build/default/build.log)"
cmake --preset default >"$log" 2>&1 || fail "cmake could not configure the build"
# Ninja's "[n/N]" lines become a progress line every tenth of the build.
set +e
# What is run below and what it reads at run time: the stock files and the
# text effects' files; then the programs of the README's tour besides them.
targets=(kvl kvrender stockdb kvl_effect_files kvcd4ctl kvlabelflash kvthumbnail)
cmake --build --preset default -j "$(nproc)" --target "${targets[@]}" 2>&1 | tee -a "$log" | awk '
  match($0, /^\[[0-9]+\/[0-9]+\]/) {
    split(substr($0, 2, RLENGTH - 2), n, "/")
    step = int(n[1] * 10 / n[2])
    if (step > shown) { shown = step; printf "run: built %d%%\n", step * 10; fflush() }
  }'
status=${PIPESTATUS[0]}
set -e
[ "$status" -eq 0 ] || fail "the build failed"

# The sample printed as a user prints from the command line, through
# control files with a Print element naming the file to print to: its two
# layouts (the disc sheet and the jewel-case insert) on two pages.
pdf="$out/summer.pdf"
png="$out/summer.png"
rm -f "$pdf" "$png"
bash tools/print-sample.sh "$bin" "$root/samples/summer.kvd" 2 "$pdf" 2>>"$log" ||
  fail "printing samples/summer.kvd to $pdf failed"
"$bin/kvrender" --dpi 100 "$root/samples/summer.kvd" "$png" >>"$log" 2>&1 ||
  fail "rendering samples/summer.kvd to $png failed"

# Without arguments the designer opens the sample project; on a display it
# runs until it is closed, headless it ends when nothing is left to do.
if [ "$#" -eq 0 ]; then set -- "$root/samples/summer.kvd"; fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${GX_HEADLESS:-}" != 1 ]; then
  echo "run: starting the designer on the display with $* (close its window to end)"
else
  echo "run: starting the designer headless on $*"
fi
"$bin/kvl" "$@" || fail "the designer ended with an error"
echo "run: the programs are in build/default/bin (kvl, kvrender, kvcd4ctl, kvlabelflash," \
  "kvthumbnail; the other tools with cmake --build --preset default)"
echo "run: rendered samples/summer.kvd to $png"
echo "run: printed samples/summer.kvd to $pdf"
