#!/usr/bin/env python3
"""The DNS-SD service of the test IPP printer's private bus.

ippeveprinter registers its printer with DNS-SD through the Avahi client
library, which talks to the service "org.freedesktop.Avahi" on the system
bus (DBUS_SYSTEM_BUS_ADDRESS), and refuses to start when it cannot. The
tests reach the printer by its URI and never browse for it, so nothing has
to be announced: this service takes every registration and keeps it to
itself. It needs no run folder, no mount and no user namespace, so any
number of test printers run side by side on any machine.

It speaks the D-Bus wire protocol (little-endian messages) over the bus's
socket itself, answering the calls the client library makes: the server's
version, state and names, entry groups and what is added to them.

Usage: ipp_dnssd.py BUS_SOCKET_PATH [LOG]
"""
import os
import socket
import struct
import sys

SERVICE = "org.freedesktop.Avahi"
SERVER = "org.freedesktop.Avahi.Server"
GROUP = "org.freedesktop.Avahi.EntryGroup"
API_VERSION = 0x0201  # the Avahi D-Bus API the client library checks
STATE_RUNNING = 2     # server state
GROUP_UNCOMMITED, GROUP_ESTABLISHED = 0, 2

METHOD_CALL, METHOD_RETURN, ERROR, SIGNAL = 1, 2, 3, 4
NO_REPLY_EXPECTED = 1


class Writer:
    """Marshals values in little-endian D-Bus form."""

    def __init__(self, base=0):
        self.buf = bytearray()
        self.base = base  # offset of buf[0] in the message, for alignment

    def align(self, n):
        while (self.base + len(self.buf)) % n:
            self.buf.append(0)

    def byte(self, v):
        self.buf.append(v)

    def u32(self, v):
        self.align(4)
        self.buf += struct.pack("<I", v)

    def i32(self, v):
        self.align(4)
        self.buf += struct.pack("<i", v)

    def string(self, s):
        data = s.encode()
        self.u32(len(data))
        self.buf += data + b"\0"

    def signature(self, s):
        data = s.encode()
        self.buf.append(len(data))
        self.buf += data + b"\0"

    def value(self, sig, v):
        if sig in ("s", "o"):
            self.string(v)
        elif sig == "g":
            self.signature(v)
        elif sig == "u":
            self.u32(v)
        elif sig == "i":
            self.i32(v)
        elif sig == "b":
            self.u32(1 if v else 0)
        else:
            raise ValueError(sig)


def message(kind, serial, fields, sig="", args=(), flags=0):
    """A whole message: fields are (code, signature, value)."""
    body = Writer()
    for s, v in zip(sig, args):
        body.value(s, v)
    if sig:
        fields = fields + [(8, "g", sig)]
    head = Writer()
    head.buf += struct.pack("<BBBBII", ord("l"), kind, flags, 1, len(body.buf), serial)
    array = Writer(16)
    for code, s, v in fields:
        array.align(8)
        array.byte(code)
        array.signature(s)
        array.value(s, v)
    head.u32(len(array.buf))
    head.buf += array.buf
    head.align(8)
    return bytes(head.buf + body.buf)


class Reader:
    def __init__(self, data, pos=0):
        self.data, self.pos = data, pos

    def align(self, n):
        self.pos += (-self.pos) % n

    def byte(self):
        v = self.data[self.pos]
        self.pos += 1
        return v

    def u32(self):
        self.align(4)
        v = struct.unpack_from("<I", self.data, self.pos)[0]
        self.pos += 4
        return v

    def string(self):
        n = self.u32()
        v = self.data[self.pos:self.pos + n].decode("utf-8", "replace")
        self.pos += n + 1
        return v

    def signature(self):
        n = self.byte()
        v = self.data[self.pos:self.pos + n].decode()
        self.pos += n + 1
        return v


class Bus:
    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.pending = b""
        self.serial = 0
        uid = str(os.getuid()).encode().hex().encode()
        self.sock.sendall(b"\0AUTH EXTERNAL " + uid + b"\r\n")
        if not self.line().startswith(b"OK "):
            raise RuntimeError("the bus refused us")
        self.sock.sendall(b"BEGIN\r\n")

    def line(self):
        while b"\r\n" not in self.pending:
            more = self.sock.recv(4096)
            if not more:
                raise EOFError
            self.pending += more
        line, self.pending = self.pending.split(b"\r\n", 1)
        return line

    def exactly(self, n):
        while len(self.pending) < n:
            more = self.sock.recv(65536)
            if not more:
                raise EOFError
            self.pending += more
        data, self.pending = self.pending[:n], self.pending[n:]
        return data

    def send(self, kind, fields, sig="", args=(), flags=0):
        self.serial += 1
        self.sock.sendall(message(kind, self.serial, fields, sig, args, flags))
        return self.serial

    def receive(self):
        """The next message: (type, flags, serial, fields by code, body)."""
        fixed = self.exactly(16)
        if fixed[0:1] != b"l":
            raise RuntimeError("big-endian message")
        kind, flags, _, body_len, serial, fields_len = struct.unpack_from("<BBBIII", fixed, 1)
        rest = fields_len + (-(16 + fields_len) % 8) + body_len
        data = fixed + self.exactly(rest)
        r = Reader(data, 16)
        fields = {}
        while r.pos < 16 + fields_len:
            r.align(8)
            code = r.byte()
            sig = r.signature()
            if sig in ("s", "o"):
                fields[code] = r.string()
            elif sig == "g":
                fields[code] = r.signature()
            elif sig == "u":
                fields[code] = r.u32()
            else:
                raise RuntimeError("header field of type " + sig)
        return kind, flags, serial, fields, data[len(data) - body_len:]

    def call(self, dest, path, iface, member, sig="", args=()):
        serial = self.send(METHOD_CALL, [(1, "o", path), (2, "s", iface), (3, "s", member), (6, "s", dest)], sig, args)
        while True:
            kind, _, _, fields, body = self.receive()
            if kind in (METHOD_RETURN, ERROR) and fields.get(5) == serial:
                return kind, body


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    log = open(sys.argv[2], "a", buffering=1) if len(sys.argv) > 2 else None
    bus = Bus(sys.argv[1])
    bus.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello")
    kind, body = bus.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                          "su", (SERVICE, 4))
    if kind != METHOD_RETURN or Reader(body).u32() != 1:
        print("the name " + SERVICE + " is taken on this bus", file=sys.stderr)
        return 1
    groups = {}  # path -> state
    answers = {
        (SERVER, "GetVersionString"): ("s", ("avahi 0.8",)),
        (SERVER, "GetAPIVersion"): ("u", (API_VERSION,)),
        (SERVER, "GetState"): ("i", (STATE_RUNNING,)),
        (SERVER, "GetHostName"): ("s", ("localhost",)),
        (SERVER, "GetHostNameFqdn"): ("s", ("localhost.local",)),
        (SERVER, "GetDomainName"): ("s", ("local",)),
        (SERVER, "GetLocalServiceCookie"): ("u", (0x4B56,)),
        ("org.freedesktop.DBus.Introspectable", "Introspect"): ("s", ("<node/>",)),
    }
    while True:
        try:
            kind, flags, serial, fields, _ = bus.receive()
        except EOFError:
            return 0
        if kind != METHOD_CALL:
            continue
        path, iface, member, sender = fields.get(1, ""), fields.get(2, ""), fields.get(3, ""), fields.get(7)
        if log:
            log.write("%s %s %s\n" % (path, iface, member))
        sig, args, error = "", (), None
        if (iface, member) in answers:
            sig, args = answers[(iface, member)]
        elif iface == SERVER and member == "EntryGroupNew":
            group = "/Client1/EntryGroup%d" % (len(groups) + 1)
            groups[group] = GROUP_UNCOMMITED
            sig, args = "o", (group,)
        elif iface == GROUP and path in groups:
            if member == "Commit":
                groups[path] = GROUP_ESTABLISHED
            elif member in ("Reset", "Free"):
                groups[path] = GROUP_UNCOMMITED
            elif member == "GetState":
                sig, args = "i", (groups[path],)
            elif member == "IsEmpty":
                sig, args = "b", (groups[path] == GROUP_UNCOMMITED,)
            elif member not in ("AddService", "AddServiceSubtype", "UpdateServiceTxt", "AddAddress", "AddRecord"):
                error = "org.freedesktop.Avahi.NotSupportedError"
        elif iface == "org.freedesktop.DBus.Peer" and member == "Ping":
            pass
        else:
            error = "org.freedesktop.Avahi.NotSupportedError"
        if flags & NO_REPLY_EXPECTED:
            continue
        reply = [(5, "u", serial)] + ([(6, "s", sender)] if sender else [])
        if error:
            bus.send(ERROR, reply + [(4, "s", error)], "s", ("not offered by the test printer's DNS-SD service",))
        else:
            bus.send(METHOD_RETURN, reply, sig, args)
        if iface == GROUP and member == "Commit" and not error:
            # The group is established at once: nothing is announced.
            bus.send(SIGNAL, [(1, "o", path), (2, "s", GROUP), (3, "s", "StateChanged")], "is",
                     (GROUP_ESTABLISHED, ""))


if __name__ == "__main__":
    sys.exit(main())
