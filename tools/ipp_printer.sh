#!/bin/bash
# A private IPP printer for the printing tests, reached at a loopback URI.
#
#   tools/ipp_printer.sh start DIR   starts it; DIR/uri holds its URI, jobs
#                                    it receives are kept in DIR/spool
#   tools/ipp_printer.sh stop DIR    stops everything start started
#
# The printer prints on both sides (-2), so its sides are a real choice.
# ippeveprinter (cups-ipp-utils) registers itself with DNS-SD, so an
# avahi-daemon runs beside it on a D-Bus bus of our own, listening on
# loopback only. Its fixed pid and socket folder (/run/avahi-daemon) is a
# private tmpfs in a mount namespace of its own (inside a user namespace
# where the right to mount is withheld), so several test printers (and a
# system daemon) can run side by side.
set -u
cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }

stop() {
  # Every process at once, then the ones still there are killed after a
  # short grace.
  local pids=()
  for p in ipp avahi dbus; do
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

for tool in dbus-daemon avahi-daemon ippeveprinter ipptool unshare python3; do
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
  <!-- Inside a user namespace the daemon's user is not the one the bus
       sees, so EXTERNAL fails for it; the bus is private to its folder. -->
  <auth>ANONYMOUS</auth>
  <allow_anonymous/>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
cat > "$dir/avahi.conf" <<CONF
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
CONF

dbus-daemon --config-file="$dir/bus.conf" --nofork --nopidfile >"$dir/dbus.log" 2>&1 &
echo $! > "$dir/dbus.pid"
for _ in $(seq 1 50); do [ -S "$dir/bus" ] && break; sleep 0.1; done
[ -S "$dir/bus" ] || { echo "the private bus did not start" >&2; stop; exit 4; }
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/bus"

# A mount namespace needs the right to mount (root with CAP_SYS_ADMIN); a
# user namespace of our own gives that right inside it wherever the kernel
# allows unprivileged user namespaces: a non-root user, or root in a
# container that withholds CAP_SYS_ADMIN. The first form that works is used.
ns=
for try in "unshare -m" "unshare -r -m"; do
  if $try true >/dev/null 2>&1; then ns=$try; break; fi
done
[ -n "$ns" ] || { echo "neither a mount namespace nor a user namespace can be made here (unshare refused)" >&2; stop; exit 4; }
# The daemon gives its run folder to its own user. Inside a user namespace
# only our own user is mapped, so the chown would fail: the namespace sees
# a user list where that user is the one we are (files bound over
# /etc/passwd and /etc/group for this namespace only).
uid=$(id -u); gid=$(id -g)
[ "$ns" = "unshare -m" ] || { uid=0; gid=0; }
sed "s/^avahi:\([^:]*\):[0-9]*:[0-9]*:/avahi:\1:$uid:$gid:/" /etc/passwd >"$dir/passwd"
sed "s/^avahi:\([^:]*\):[0-9]*:/avahi:\1:$gid:/" /etc/group >"$dir/group"
# A user that may not make /run/avahi-daemon gets a private /run instead
# (the daemon reaches our bus by its address, nothing else there).
$ns sh -c '{ mkdir -p /run/avahi-daemon 2>/dev/null || { mount -t tmpfs none /run && mkdir /run/avahi-daemon; }; } &&
  mount -t tmpfs none /run/avahi-daemon &&
  { [ "$2" = keep ] || { mount --bind "$3/passwd" /etc/passwd && mount --bind "$3/group" /etc/group; }; } &&
  exec avahi-daemon --no-drop-root --no-chroot --no-rlimits -f "$1"' sh "$dir/avahi.conf" \
  "$([ "$ns" = "unshare -m" ] && echo keep || echo map)" "$dir" >"$dir/avahi.log" 2>&1 &
echo $! > "$dir/avahi.pid"
# The daemon is ready once it owns its name on our bus.
ready=0
for _ in $(seq 1 100); do
  if dbus-send --bus="unix:path=$dir/bus" --print-reply --dest=org.freedesktop.Avahi / \
       org.freedesktop.Avahi.Server.GetVersionString >/dev/null 2>&1; then ready=1; break; fi
  sleep 0.1
done
[ $ready = 1 ] || { echo "avahi-daemon did not start:" >&2; cat "$dir/avahi.log" >&2; stop; exit 4; }

for attempt in 1 2 3; do
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  ippeveprinter -2 -p "$port" -n localhost -f application/pdf -d "$dir/spool" -k "KV Test Printer $port" \
    >"$dir/ipp.log" 2>&1 &
  echo $! > "$dir/ipp.pid"
  uri="ipp://127.0.0.1:$port/ipp/print"
  for _ in $(seq 1 100); do
    if ipptool -q "$uri" get-printer-attributes.test >/dev/null 2>&1; then
      echo "$uri" > "$dir/uri"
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
