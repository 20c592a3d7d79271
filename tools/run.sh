#!/usr/bin/env bash
# Sets up, builds the program, opens the sample project and saves it again
# (listing its layouts, designs and objects), then starts the designer
# headless on the sample project (or on the arguments given).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
bash tools/setup.sh
jobs="$(nproc)"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
./build/default/bin/kvproject samples/summer.kvd build/default/summer-saved.kvd
# Without arguments the designer opens the sample project.
if [ "$#" -eq 0 ]; then set -- "$root/samples/summer.kvd"; fi
GX_TRACE="${GX_TRACE:-1}" ./build/default/bin/kvl "$@"
