#!/usr/bin/env bash
# Sets up, builds the sanitizer test build and runs every test, then
# builds the fuzz targets and runs each for a bounded time.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash tools/setup.sh
jobs="$(nproc)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"

# ctest starts the tests that took longest last time first, so that none of
# them is left running alone at the end; a build that has no costs of its
# own yet starts from the kept ones (tools/ctest-costs.txt).
costs=build/asan/Testing/Temporary/CTestCostData.txt
if [ ! -s "$costs" ]; then
  mkdir -p "$(dirname "$costs")"
  cp tools/ctest-costs.txt "$costs"
fi

# The fuzz targets build at the lowest priority while the tests run, on the
# cores the tests leave idle (its output: build/fuzz/build.log). A failed
# build shows its errors when tools/fuzz.sh builds again below.
mkdir -p build/fuzz
setsid nice -n 19 bash tools/fuzz.sh --build-only --jobs "$jobs" >build/fuzz/build.log 2>&1 </dev/null &
fuzzbuild=$!
trap 'kill -- -"$fuzzbuild" 2>/dev/null || true' EXIT
ctest --preset asan -j "$jobs"
wait "$fuzzbuild" || true
trap - EXIT

# Every reader's fuzz target, about 10 s each on its corpus and regressions.
bash tools/fuzz.sh --seconds 10 --jobs "$jobs"
