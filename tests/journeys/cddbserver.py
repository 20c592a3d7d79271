#!/usr/bin/env python3
"""A small CDDB server on localhost for the disc lookup journey: answers the
query command for one disc id with one match and the read command with the
entry given, each as the CDDB HTTP interface does. Writes its port to the
file named by its first argument, then serves until killed."""
import http.server
import sys
import urllib.parse

DISC_ID = sys.argv[2]
ENTRY = open(sys.argv[3], encoding="latin-1").read()


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        query = urllib.parse.urlsplit(self.path).query
        cmd = urllib.parse.parse_qs(query).get("cmd", [""])[0].split(" ")
        if cmd[:2] == ["cddb", "query"] and len(cmd) > 2 and cmd[2] == DISC_ID:
            body = "200 rock %s Journey Band / Sea Songs\r\n" % DISC_ID
        elif cmd[:2] == ["cddb", "read"] and cmd[2:4] == ["rock", DISC_ID]:
            body = ENTRY
        else:
            body = "202 No match for disc ID %s.\r\n" % (cmd[2] if len(cmd) > 2 else "")
        data = body.encode("latin-1")
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[1] + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
import os
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
server.serve_forever()
