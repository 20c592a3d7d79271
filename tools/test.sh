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
ctest --preset asan -j "$jobs"
# Every reader's fuzz target, about 10 s each on its corpus and regressions (the CI machine has two cores).
bash tools/fuzz.sh --seconds 10 --jobs "$jobs"
