#!/usr/bin/env bash
# The desktop suite: the designer on a real display. Starts Xvfb on a free
# display number (-displayfd), runs tools/desktop_test.py against it with
# the built programs, and stops the server again whatever happened.
#   tools/desktop-suite.sh BIN_DIR [SOURCE_DIR]
set -euo pipefail
bin="${1:?usage: desktop-suite.sh BIN_DIR [SOURCE_DIR]}"
root="${2:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
for tool in Xvfb xdotool xwd python3 dbus-daemon busctl; do
  command -v "$tool" >/dev/null || { echo "desktop-suite: $tool is not installed (tools/debian-packages.txt)" >&2; exit 2; }
done
work="$(mktemp -d "${TMPDIR:-/tmp}/kvdesktop.XXXXXX")"
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$server" 2>/dev/null || break; sleep 0.1; done
  fi
  # KV_DESKTOP_KEEP=1 keeps the work folder (screenshots, standard error).
  if [ -z "${KV_DESKTOP_KEEP:-}" ]; then rm -rf "$work"; else echo "desktop-suite: kept $work" >&2; fi
}
trap cleanup EXIT
# Xvfb writes the display number it took to the pipe once it listens.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
server=$!
disown "$server"  # the suite kills it itself (a lost display)
number=""
if ! read -r -t 20 number <"$work/displayfd" || [ -z "$number" ]; then
  echo "desktop-suite: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 2
fi
export XVFB_PID="$server"
DISPLAY=":$number" python3 "$root/tools/desktop_test.py" "$bin" "$root" "$work"
