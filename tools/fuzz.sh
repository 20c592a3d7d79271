#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target (or the ones named) for a
# bounded time on its seed corpus and saved regressions, several at once.
#
#   bash tools/fuzz.sh [--seconds N] [--jobs J] [--keep DIR] [--build-only] [target...]
#
# Each target runs N seconds (default 20) with its dictionary; J targets run
# at once (default: the number of processors); --build-only builds them and
# runs none. New inputs go to a scratch corpus (kept in DIR with --keep),
# never into fuzz/corpus. A crash, leak, timeout or out-of-memory input is
# kept as build/fuzz/findings/<target>/<kind>-<hash> and the script fails;
# copy such an input into fuzz/regressions/<target>/ once its fault is
# fixed, so that the test build replays it from then on.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
seconds=20
jobs="$(nproc)"
keep=""
build_only=0
targets=()
while (($#)); do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    --build-only) build_only=1; shift ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if ((${#targets[@]} == 0)); then
  for d in fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" -- $(printf 'fuzz_%s ' "${targets[@]}")
if ((build_only)); then exit 0; fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/kvfuzz.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
findings="build/fuzz/findings"
logs="build/fuzz/logs"
mkdir -p "$findings" "$logs"

run_one() {
  local t="$1"
  local work="${keep:-$scratch}/$t"
  mkdir -p "$work" "$findings/$t" fuzz/regressions/"$t"
  local dict=()
  [ -f "fuzz/dict/$t.dict" ] && dict=(-dict="fuzz/dict/$t.dict")
  # The fuzzer's own options: bounded time, an input taking more than 10 s
  # or 2 GB is a finding, leaks are findings (but those of the system
  # libraries listed in fuzz/leak-ignore.txt).
  if ASAN_OPTIONS="detect_leaks=1" LSAN_OPTIONS="suppressions=$PWD/fuzz/leak-ignore.txt" \
     UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
     "build/fuzz/bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 "${dict[@]}" -artifact_prefix="$findings/$t/" \
       "$work" "fuzz/corpus/$t" "fuzz/regressions/$t" >"$logs/$t.log" 2>&1; then
    echo "fuzz $t: $(grep -E '^stat::number_of_executed_units' "$logs/$t.log" | awk '{print $2}') runs," \
         "$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$logs/$t.log" | tail -1)"
    return 0
  fi
  echo "fuzz $t: FAILED (log: $logs/$t.log)"
  grep -E "^==[0-9]+==ERROR|^SUMMARY|Test unit written to|ALARM|out-of-memory" "$logs/$t.log" | head -8 | sed 's/^/  /'
  return 1
}

status=0
names=()
for t in "${targets[@]}"; do
  if [ ! -x "build/fuzz/bin/fuzz_$t" ]; then
    echo "fuzz: no target $t" >&2
    status=1
    continue
  fi
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  (if run_one "$t"; then echo 0 > "$scratch/$t.rc"; else echo 1 > "$scratch/$t.rc"; fi) > "$scratch/$t.result" 2>&1 &
  names+=("$t")
done
wait || true
for t in "${names[@]}"; do
  cat "$scratch/$t.result"
  [ "$(cat "$scratch/$t.rc" 2>/dev/null)" = 0 ] || status=1
done
exit "$status"
