#!/usr/bin/env python3
"""A small HTTP proxy on localhost for the disc lookup journey: takes
requests with a whole address, logs each request line and its agent, and
passes it on to the server named in the address; the link service's host
(which no test can reach) is answered here with the server list in the
file given. Writes its port to the file named by its first argument, then
serves until killed.

usage: httpproxy.py PORTFILE LOGFILE LINKHOST SERVERLIST"""
import http.server
import os
import sys
import urllib.parse
import urllib.request

PORT_FILE, LOG_FILE, LINK_HOST, SERVER_LIST = sys.argv[1:5]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(LOG_FILE, "a", encoding="utf-8") as log:
            log.write("%s\t%s\n" % (self.requestline, self.headers.get("User-Agent", "")))
        target = urllib.parse.urlsplit(self.path)
        if not target.scheme:
            # Not a proxy request: the client went to the proxy as a server.
            self.send_error(400)
            return
        if target.hostname == LINK_HOST:
            with open(SERVER_LIST, "rb") as f:
                status, body = 200, f.read()
        else:
            # Straight to the server, past any proxy of the environment.
            opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
            try:
                with opener.open(self.path, timeout=10) as answer:
                    status, body = answer.status, answer.read()
            except OSError:
                self.send_error(502)
                return
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(PORT_FILE + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(PORT_FILE + ".tmp", PORT_FILE)
server.serve_forever()
