#!/usr/bin/env bash
# Sets up, builds the program and starts the designer headless on the sample
# project (or on the arguments given).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash tools/setup.sh
jobs="$(nproc)"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
# Without arguments the designer opens the sample project.
if [ "$#" -eq 0 ]; then set -- "$root/samples/sample.kvd"; fi
GX_TRACE="${GX_TRACE:-1}" ./build/default/bin/kvl "$@"
