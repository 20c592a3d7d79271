#!/bin/bash
# A private IPP printer for the printing tests, reached at a loopback URI.
#
#   tools/ipp_printer.sh start DIR   starts it; DIR/uri holds its URI, jobs
#                                    it receives are kept in DIR/spool
#   tools/ipp_printer.sh stop DIR    stops everything start started
#
# The printer prints on both sides (-2), so its sides are a real choice.
# ippeveprinter (cups-ipp-utils) will not start unless it can register
# itself with DNS-SD through Avahi's service on the system bus. It is given
# a D-Bus bus of its own (its address in DBUS_SYSTEM_BUS_ADDRESS, for it
# alone) where tools/ipp_dnssd.py answers as that service and keeps the
# registration to itself: the tests reach the printer by its URI. Nothing
# needs a fixed folder, a mount or a namespace of any kind, so the printer
# starts for any user on any machine (an unprivileged container included),
# and several test printers (and a system avahi-daemon) run side by side.
#
# ippeveprinter keeps a job created without its document (its creator
# killed before sending it) for ever, and that job keeps every later one
# out as busy. The printer is started with a time-out for such a job, as a
# scheduler aborts one: a job still waiting for its document 20 seconds
# after it was first seen so is cancelled by a watcher next to the printer.
set -u
cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }

stop() {
  # Every process at once, then the ones still there are killed after a
  # short grace.
  local pids=()
  for p in watch ipp dnssd dbus; do
    if [ -f "$dir/$p.pid" ]; then
      pid=$(cat "$dir/$p.pid")
      [ -n "$pid" ] && kill "$pid" 2>/dev/null && pids+=("$pid")
      rm -f "$dir/$p.pid"
    fi
  done
  for _ in $(seq 1 10); do
    alive=0
    for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [ $alive = 0 ] && return 0
    sleep 0.1
  done
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  return 0
}

if [ "$cmd" = stop ]; then
  stop
  exit 0
fi
[ "$cmd" = start ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }

for tool in dbus-daemon dbus-send ippeveprinter ipptool python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (tools/setup.sh installs it)" >&2; exit 3; }
done
mkdir -p "$dir/spool" || exit 3
dir=$(cd "$dir" && pwd)

cat > "$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>custom</type>
  <listen>unix:path=$dir/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$dir/bus.conf" --nofork --nopidfile >"$dir/dbus.log" 2>&1 &
echo $! > "$dir/dbus.pid"
for _ in $(seq 1 50); do [ -S "$dir/bus" ] && break; sleep 0.1; done
[ -S "$dir/bus" ] || { echo "the private bus did not start" >&2; stop; exit 4; }
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/bus"

# The DNS-SD service on that bus; it is ready once it owns its name.
python3 "$(dirname "$0")/ipp_dnssd.py" "$dir/bus" >"$dir/dnssd.log" 2>&1 &
echo $! > "$dir/dnssd.pid"
ready=0
for _ in $(seq 1 100); do
  if dbus-send --bus="unix:path=$dir/bus" --print-reply --dest=org.freedesktop.Avahi / \
       org.freedesktop.Avahi.Server.GetVersionString >/dev/null 2>&1; then ready=1; break; fi
  sleep 0.1
done
[ $ready = 1 ] || { echo "the DNS-SD service did not start:" >&2; cat "$dir/dnssd.log" >&2; stop; exit 4; }

# Cancels the jobs of the printer at $1 (process $2) that have waited for
# their document for 20 seconds, until the printer ends.
watch() {
  local uri=$1 printer=$2
  cat > "$dir/waiting.test" <<'TEST'
{
  NAME "Jobs waiting for their document"
  OPERATION Get-Jobs
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR keyword which-jobs not-completed
  ATTR keyword requested-attributes job-id,job-state-reasons
  STATUS successful-ok
  DISPLAY job-id
  DISPLAY job-state-reasons
}
TEST
  cat > "$dir/cancel.test" <<'TEST'
{
  NAME "Cancel a job that never got its document"
  OPERATION Cancel-Job
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR integer job-id $job_id
  ATTR name requesting-user-name $user
}
TEST
  declare -A since=()
  while kill -0 "$printer" 2>/dev/null; do
    local now waiting
    now=$(date +%s)
    waiting=$(ipptool -T 5 -c "$uri" "$dir/waiting.test" 2>/dev/null | grep job-data-insufficient | cut -d, -f1)
    declare -A still=()
    for job in $waiting; do
      [[ $job =~ ^[0-9]+$ ]] || continue
      still[$job]=1
      [ -n "${since[$job]:-}" ] || since[$job]=$now
      if [ $((now - since[$job])) -ge 20 ]; then
        ipptool -T 5 -q -d "job_id=$job" "$uri" "$dir/cancel.test" >/dev/null 2>&1
      fi
    done
    for job in "${!since[@]}"; do [ -n "${still[$job]:-}" ] || unset "since[$job]"; done
    unset still
    sleep 1
  done
}

for attempt in 1 2 3; do
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  ippeveprinter -2 -p "$port" -n localhost -f application/pdf -d "$dir/spool" -k "KV Test Printer $port" \
    >"$dir/ipp.log" 2>&1 &
  echo $! > "$dir/ipp.pid"
  uri="ipp://127.0.0.1:$port/ipp/print"
  for _ in $(seq 1 100); do
    if ipptool -q "$uri" get-printer-attributes.test >/dev/null 2>&1; then
      echo "$uri" > "$dir/uri"
      watch "$uri" "$(cat "$dir/ipp.pid")" >/dev/null 2>&1 &
      echo $! > "$dir/watch.pid"
      echo "$uri"
      exit 0
    fi
    kill -0 "$(cat "$dir/ipp.pid")" 2>/dev/null || break
    sleep 0.1
  done
  kill "$(cat "$dir/ipp.pid")" 2>/dev/null
  rm -f "$dir/ipp.pid"
done
echo "ippeveprinter did not start:" >&2
cat "$dir/ipp.log" >&2
stop
exit 4
